# The bad-input table (bad_inputs.tsv): one CTest entry per row, run by bad_input_run.sh.
set(BAD_INPUTS ${CMAKE_CURRENT_LIST_DIR}/bad_inputs.tsv)
file(READ ${BAD_INPUTS} bad_inputs_text)
string(REGEX MATCHALL "\n[a-z][a-z0-9_]*\t" bad_input_names "${bad_inputs_text}")
foreach(entry ${bad_input_names})
  string(STRIP "${entry}" name)
  add_test(NAME e2e_bad_input_${name}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/bad_input_run.sh ${BAD_INPUTS} ${name}
      $<TARGET_FILE:clawcabinet> $<TARGET_FILE:clawcabinet-demo> ${CMAKE_BINARY_DIR}/e2e-data/bad-inputs)
  set_tests_properties(e2e_bad_input_${name} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endforeach()
