# The UI demo scene: a headless scripted run presses, clicks and opens the list; in a window it
# draws at the window's default size and the picture must not be missing, blank or one colour.
set(UI_TESTS ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME uidemo_scripted_touches
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/expect_run.sh 0 "script finished" --
    $<TARGET_FILE:clawcabinet> --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/uidemo
    --scene UIDemo --script ${UI_TESTS}/data/uidemo_script.json)
set_tests_properties(uidemo_scripted_touches PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")

foreach(size 540x1170)
  claw_screenshot_test(uidemo_screenshot_${size} ${CMAKE_BINARY_DIR}/uidemo_${size}.png ${size}
    $<TARGET_FILE:clawcabinet> --data-dir ${CMAKE_BINARY_DIR}/e2e-data/uidemo-shot --scene UIDemo
    --screen ${size} --frames 60)
endforeach()
