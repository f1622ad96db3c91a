# clawcabinet draws 30 frames of the demo scene and writes the window's picture.
claw_screenshot_test(demo_screenshot ${CMAKE_BINARY_DIR}/demo_screenshot.png 540x1170
  $<TARGET_FILE:clawcabinet> --data-dir ${CMAKE_BINARY_DIR}/e2e-data/demo-shot --scene Demo
  --frames 30)

# The partial-frame test reads what the X server shows in its window.
find_package(X11 REQUIRED)
target_link_libraries(test_engine_render_gl PRIVATE X11::X11)

# It runs alone: with no window manager every window opens at the same corner, and another
# test's window on top of its own would be what the server shows.
add_test(NAME PartialFrames.TheWindowShowsEveryFrameWholeWhileOnlyWhatChangedIsDrawn
  COMMAND $<TARGET_FILE:test_engine_render_gl> --gtest_filter=PartialFrames.*)
set_tests_properties(PartialFrames.TheWindowShowsEveryFrameWholeWhileOnlyWhatChangedIsDrawn
  PROPERTIES RUN_SERIAL ON LABELS window ENVIRONMENT "${CLAW_WINDOW_TEST_ENV}")
