# One aimed play on free stage 0 that wins a prize: counted, stored, paid for.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME e2e_aimed_play_wins_a_prize
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/aimed_play_check.py
    $<TARGET_FILE:clawcabinet> ${CMAKE_CURRENT_LIST_DIR}/scripts/aimed_play_free0.json
    ${CMAKE_BINARY_DIR}/e2e-data/aimed-play)
set_tests_properties(e2e_aimed_play_wins_a_prize PROPERTIES
  ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
