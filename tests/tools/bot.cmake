# The bot player: it clears free stage 0 within a budget with a well-formed report, and its
# command line; the figure writer of scripts/bench on a stand-in bot.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME tools_bot_clears_free_stage_0
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/bot_check.py $<TARGET_FILE:bot>
    ${CMAKE_CURRENT_BINARY_DIR}/bot_check)
# The longest test (whole plays, minutes under ASan): a high cost starts it first, so that a
# run on two cores does not end waiting for it alone.
set_tests_properties(tools_bot_clears_free_stage_0 PROPERTIES
  ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "DISPLAY=unset:"
  TIMEOUT ${CLAW_TEST_TIMEOUT} COST 1000)
add_test(NAME tools_bot_bench_figures
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/bot_bench_test.py)
