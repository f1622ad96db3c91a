# The service overlay in the real program. Headless runs press the drawn buttons with the
# runner's click step; window runs take a picture of each overlay over the game scene and check
# what it shows (the checks are in the GL test program).
set(OV_DATA ${CMAKE_CURRENT_LIST_DIR}/data)
set(OV_RUNS ${CMAKE_BINARY_DIR}/e2e-data/overlay)
# Each run starts on a fresh data folder: the consent answer is remembered there.
add_test(NAME overlay_buttons_clicked_in_the_program
  COMMAND sh -c "rm -rf \"$0\" && exec \"$@\"" ${OV_RUNS}/clicks
    ${CMAKE_SOURCE_DIR}/tests/e2e/expect_run.sh 0 "script finished" --
    $<TARGET_FILE:clawcabinet> --headless --data-dir ${OV_RUNS}/clicks --scene GameScene
    --stage free:0 --script ${OV_DATA}/clicks.json)
add_test(NAME overlay_close_during_the_countdown_fails_the_step
  COMMAND sh -c "rm -rf \"$0\" && exec \"$@\"" ${OV_RUNS}/early
    ${CMAKE_SOURCE_DIR}/tests/e2e/expect_run.sh 1
    "^step 2: /ServiceOverlay/FullScreenAd/Close is not active$" --
    $<TARGET_FILE:clawcabinet> --headless --data-dir ${OV_RUNS}/early --scene GameScene
    --stage free:0 --script ${OV_DATA}/close_too_early.json)
set_tests_properties(overlay_buttons_clicked_in_the_program
  overlay_close_during_the_countdown_fails_the_step
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")

# overlay_NAME_screenshot: the script shot_SCRIPT.json, a picture at frame FRAMES in a
# 540 x 1170 window (build/overlay_NAME.png), checked by OverlayScreenshots.CHECK.
function(claw_overlay_screenshot name script frames check)
  set(png ${CMAKE_BINARY_DIR}/overlay_${name}.png)
  add_test(NAME overlay_${name}_screenshot
    COMMAND sh -c
      "test -n \"$DISPLAY\" || { echo 'no display: scripts/test starts one, or run ctest under xvfb-run' >&2; exit 1; } && rm -rf \"$3\" \"$4\" && \"$1\" --data-dir \"$4\" --scene GameScene --stage free:0 --screen 540x1170 --script \"$5\" --screenshot \"$3\" --frames $6 && CLAW_OVERLAY_PNG=\"$3\" \"$2\" --gtest_filter=OverlayScreenshots.$7"
      overlay_shot $<TARGET_FILE:clawcabinet> $<TARGET_FILE:test_engine_render_gl> ${png}
      ${OV_RUNS}/shot-${name} ${OV_DATA}/shot_${script}.json ${frames} ${check})
  # 540 px wide at 1.5 px per dp: a 56 dp banner, 84 px. Window runs are long: started early.
  set_tests_properties(overlay_${name}_screenshot PROPERTIES
    ENVIRONMENT "${CLAW_WINDOW_TEST_ENV};CLAW_OVERLAY_BANNER_PX=84" LABELS window COST 100)
endfunction()
# The rewarded ad shows from about frame 32: frame 200 is in its countdown, 700 after it. A run
# goes on to its script's end after the picture, so each script ends about 100 frames past it.
claw_overlay_screenshot(rewarded_countdown rewarded 200 AFullScreenAdCoversTheGame)
claw_overlay_screenshot(rewarded_close rewarded 700 AFullScreenAdCoversTheGame)
claw_overlay_screenshot(consent consent 120 ADialogCardOverTheDimmedGame)
claw_overlay_screenshot(review review 120 ADialogCardOverTheDimmedGame)
claw_overlay_screenshot(banner banner 120 TheBannerStripHasTheSdksPixelHeight)
claw_overlay_screenshot(inspector inspector 120 TheBannerStripHasTheSdksPixelHeight)
