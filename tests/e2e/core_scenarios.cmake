# Scenario runs of the demo scene: a passing script, a failing one, a bad asset folder. The demo
# scene and the bad assets use the demo's counter, so they run in the demo program.
set(E2E ${CMAKE_CURRENT_LIST_DIR})
set(CLAW_BIN $<TARGET_FILE:clawcabinet>)
set(CLAW_DEMO_BIN $<TARGET_FILE:clawcabinet-demo>)
add_test(NAME e2e_core_demo_passes
  COMMAND ${E2E}/expect_run.sh 0 "script finished" --
    ${CLAW_DEMO_BIN} --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/core-pass --scene CoreDemo
    --script ${E2E}/scripts/core_demo_pass.json --dump ${CMAKE_BINARY_DIR}/e2e-data/core-pass.json)
add_test(NAME e2e_core_demo_failing_expect_names_the_step
  COMMAND ${E2E}/expect_run.sh 1 "^step 2: expect failed: DemoCounter.count is 2, expected 99$" --
    ${CLAW_DEMO_BIN} --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/core-fail --scene CoreDemo
    --script ${E2E}/scripts/core_demo_fail.json)
add_test(NAME e2e_core_demo_unknown_step_key_names_the_step
  COMMAND ${E2E}/expect_run.sh 1 "^step 1: unknown key \"timeuot\" in a \"until\" step" --
    ${CLAW_DEMO_BIN} --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/core-key --scene CoreDemo
    --script ${E2E}/scripts/core_demo_bad_key.json)
add_test(NAME e2e_dump_that_cannot_be_written_fails
  COMMAND ${E2E}/expect_run.sh 1 "^clawcabinet-demo: cannot write the dump" --
    ${CLAW_DEMO_BIN} --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/core-dump --scene CoreDemo
    --frames 1 --dump ${CMAKE_BINARY_DIR}/e2e-data/no-such-dir/out.json)
add_test(NAME e2e_bad_asset_exits_2
  COMMAND ${E2E}/expect_run.sh 2 "scenes/BadType.json:8: /objects/0/components/0/step: expected an integer, found \"fast\"" --
    ${CLAW_DEMO_BIN} --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/bad --assets ${E2E}/data/bad_assets
    --scene BadType --frames 1)
add_test(NAME e2e_check_assets_reports_every_problem
  COMMAND ${E2E}/expect_run.sh 2 "2 asset problem" --
    ${CLAW_DEMO_BIN} --check-assets --data-dir ${CMAKE_BINARY_DIR}/e2e-data/check --assets ${E2E}/data/bad_assets)
# A stage list keyed by stage number: each wrong entry is named by its file, line and pointer.
set(BAD_STAGES "scenes/BadStages.json")
set(BAD_STAGES_slot "^${BAD_STAGES}:11: /objects/0/components/0/stageData/19: expected a slot number 0..18, found \"19\"$")
set(BAD_STAGES_missing "^${BAD_STAGES}:14: /objects/0/components/0/stageChallengeStageData/12: missing template \"stages/nowhere\"")
foreach(kind slot missing)
  add_test(NAME e2e_check_assets_keyed_stage_list_${kind}
    COMMAND ${E2E}/expect_run.sh 2 "${BAD_STAGES_${kind}}" --
      ${CLAW_BIN} --check-assets --data-dir ${CMAKE_BINARY_DIR}/e2e-data/check-stages-${kind}
      --assets ${E2E}/data/bad_stage_list)
  set_tests_properties(e2e_check_assets_keyed_stage_list_${kind}
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endforeach()
add_test(NAME e2e_shipped_assets_are_valid
  COMMAND ${E2E}/expect_run.sh 0 "assets OK" --
    ${CLAW_BIN} --check-assets --data-dir ${CMAKE_BINARY_DIR}/e2e-data/check-real)
# The demo program's own assets are valid with its classes; the shipped game does not know them.
add_test(NAME e2e_demo_assets_are_valid
  COMMAND ${E2E}/expect_run.sh 0 "assets OK" --
    ${CLAW_DEMO_BIN} --check-assets --data-dir ${CMAKE_BINARY_DIR}/e2e-data/check-demo)
add_test(NAME e2e_shipped_game_has_no_demo_classes
  COMMAND ${E2E}/expect_run.sh 2 "unknown component class \"DemoCounter\"" --
    ${CLAW_BIN} --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/no-demo
    --assets ${CMAKE_SOURCE_DIR}/game/demo/assets --scene CoreDemo --frames 1)
set_tests_properties(e2e_core_demo_passes e2e_core_demo_failing_expect_names_the_step
  e2e_core_demo_unknown_step_key_names_the_step e2e_dump_that_cannot_be_written_fails
  e2e_bad_asset_exits_2 e2e_check_assets_reports_every_problem e2e_shipped_assets_are_valid
  e2e_demo_assets_are_valid e2e_shipped_game_has_no_demo_classes
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
