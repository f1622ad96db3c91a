# The UI demo scene: a headless scripted run presses, clicks and opens the list; under Xvfb it
# draws at the window's default size and the picture must not be missing, blank or one colour.
set(UI_TESTS ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME uidemo_scripted_touches
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/expect_run.sh 0 "script finished" --
    $<TARGET_FILE:clawcabinet> --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/uidemo
    --scene UIDemo --script ${UI_TESTS}/data/uidemo_script.json)
set_tests_properties(uidemo_scripted_touches PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")

find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_engine_render_gl)
  foreach(size 540x1170)
    set(png ${CMAKE_BINARY_DIR}/uidemo_${size}.png)
    add_test(NAME uidemo_screenshot_${size}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1080x2340x24" sh -c
                     "rm -f \"$3\" && \"$1\" --scene UIDemo --screen $4 --screenshot \"$3\" --frames 60 && CLAW_DEMO_PNG=\"$3\" \"$2\" --gtest_filter=DemoScreenshot.*"
                     uidemo $<TARGET_FILE:clawcabinet> $<TARGET_FILE:test_engine_render_gl> ${png} ${size})
    set_tests_properties(uidemo_screenshot_${size} PROPERTIES ENVIRONMENT "${CLAW_WINDOW_TEST_ENV}")
  endforeach()
endif()
