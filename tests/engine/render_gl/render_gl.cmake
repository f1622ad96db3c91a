# The GL tests and the demo screenshot need a display: run them inside a virtual X server.
# Leak checks are off for them: Mesa and D-Bus keep allocations until exit, outside our code
# (the headless tests check our own code for leaks).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_engine_render_gl)
  add_test(NAME render_gl_under_xvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_engine_render_gl>)
  set_tests_properties(render_gl_under_xvfb PROPERTIES ENVIRONMENT
                      "${CLAW_WINDOW_TEST_ENV}")

  # clawcabinet draws 30 frames of the demo scene and writes the window's picture; the check
  # fails if it is missing, blank or one colour.
  set(demo_png ${CMAKE_BINARY_DIR}/demo_screenshot.png)
  add_test(NAME demo_screenshot
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1080x2340x24" sh -c
                   "rm -f \"$3\" && \"$1\" --scene Demo --screenshot \"$3\" --frames 30 && CLAW_DEMO_PNG=\"$3\" CLAW_DEMO_SIZE=540x1170 \"$2\" --gtest_filter=DemoScreenshot.*"
                   demo $<TARGET_FILE:clawcabinet> $<TARGET_FILE:test_engine_render_gl> ${demo_png})
  set_tests_properties(demo_screenshot PROPERTIES ENVIRONMENT
                      "${CLAW_WINDOW_TEST_ENV}")
endif()
