# The game scene: stages chosen with --stage, and screenshots
# of the main and side views.
set(GS_E2E ${CMAKE_CURRENT_LIST_DIR})
foreach(n 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18)
  add_test(NAME e2e_game_scene_free${n}
    COMMAND ${GS_E2E}/expect_run.sh 0 "script finished" --
      $<TARGET_FILE:clawcabinet> --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/game-free${n}
      --scene GameScene --stage free:${n} --script ${GS_E2E}/scripts/game_scene_free${n}.json)
  set_tests_properties(e2e_game_scene_free${n} PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endforeach()
add_test(NAME e2e_game_scene_bad_stage_flag
  COMMAND ${GS_E2E}/expect_run.sh 2 "--stage: expected free:N" --
    $<TARGET_FILE:clawcabinet> --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/game-bad
    --scene GameScene --stage free:99 --frames 1)
set_tests_properties(e2e_game_scene_bad_stage_flag PROPERTIES
  ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")

# Main view, and the side view after the view button; each picture must not be blank.
foreach(view main side)
  if(view STREQUAL "side")
    set(script --script ${GS_E2E}/scripts/game_scene_side.json)
  else()
    set(script "")
  endif()
  claw_screenshot_test(game_scene_${view}_screenshot ${CMAKE_BINARY_DIR}/game_scene_${view}.png
    540x1170 $<TARGET_FILE:clawcabinet> --data-dir ${CMAKE_BINARY_DIR}/e2e-data/game-shot-${view}
    --scene GameScene --stage free:0 --screen 540x1170 ${script} --frames 90)
endforeach()

# The scene fades in from black over 20 frames of 1/60 s: frame 10 is half-way, frame 60 long
# after (the script's fixed frame time makes the frames exact under a real window).
set(fade_mid ${CMAKE_BINARY_DIR}/game_scene_fade_mid.png)
set(fade_end ${CMAKE_BINARY_DIR}/game_scene_fade_end.png)
add_test(NAME game_scene_fade_in_screenshots
  COMMAND sh -c
    "test -n \"$DISPLAY\" || { echo 'no display: scripts/test starts one, or run ctest under xvfb-run' >&2; exit 1; } && rm -f \"$3\" \"$4\" && \"$1\" --data-dir \"$6\" --scene GameScene --stage free:0 --screen 540x1170 --script \"$5\" --screenshot \"$3\" --frames 10 && \"$1\" --data-dir \"$6\" --scene GameScene --stage free:0 --screen 540x1170 --script \"$5\" --screenshot \"$4\" --frames 60 && CLAW_FADE_MID_PNG=\"$3\" CLAW_FADE_END_PNG=\"$4\" \"$2\" --gtest_filter=FadeScreenshots.*"
    game_scene_fade $<TARGET_FILE:clawcabinet> $<TARGET_FILE:test_engine_render_gl>
    ${fade_mid} ${fade_end} ${GS_E2E}/scripts/game_scene_fade_in.json
    ${CMAKE_BINARY_DIR}/e2e-data/game-fade)
set_tests_properties(game_scene_fade_in_screenshots PROPERTIES
  ENVIRONMENT "${CLAW_WINDOW_TEST_ENV}" LABELS window)

# The build switches are fixed when the game is built: a script cannot turn one on.
add_test(NAME e2e_build_switch_cannot_be_set
  COMMAND ${GS_E2E}/expect_run.sh 1 "DEBUG_COIN_ADD is fixed when the game is built" --
    $<TARGET_FILE:clawcabinet> --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/switch
    --scene GameScene --script ${GS_E2E}/scripts/build_switch_set.json)
set_tests_properties(e2e_build_switch_cannot_be_set PROPERTIES
  ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")

# The shipped game has every build switch off, as scripts and dumps read them.
add_test(NAME e2e_shipped_game_has_every_build_switch_off
  COMMAND sh -c
    "rm -rf \"$2\" && \"$1\" --headless --data-dir \"$2\" --frames 1 --dump \"$2.json\" && jq -e '[.statics | to_entries[] | select(.key | startswith(\"DebugManager::\")) | .value] | length == 13 and all(. == false)' \"$2.json\""
    shipped_switches $<TARGET_FILE:clawcabinet> ${CMAKE_BINARY_DIR}/e2e-data/shipped-switches)
set_tests_properties(e2e_shipped_game_has_every_build_switch_off PROPERTIES
  ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
