# The start-up flow from a fresh data directory: consent, title, tap (counted when lifted), age
# gate, the menu with the ads started for an adult, free stage 3 previewed and played, home and
# the menu again with the review counter advanced. Then a second start with the stored year: no
# age dialog, the third arrival asks for a review, the more-games page and the exit button.
set(MN_E2E ${CMAKE_CURRENT_LIST_DIR})
set(MN_DATA ${CMAKE_BINARY_DIR}/e2e-data/menus)
add_test(NAME e2e_menus_first_and_second_start
  COMMAND sh -c
    "rm -rf \"$2\" && \"$1\" --headless --clock 2025-06-01T12:00:00 --data-dir \"$2\" --script \"$3\" --dump \"$2.first.json\" && \"$1\" --headless --clock 2025-06-01T12:00:00 --data-dir \"$2\" --script \"$4\" && test \"$(sqlite3 \"$2/analytics.sqlite3\" \"SELECT count(*) FROM events WHERE json_extract(params, '$.virtual_currency_name') = 'app_end'\")\" = 2 && test \"$(jq -c .ads.requestConfiguration.maxAdContentRating \"$2.first.json\")\" = '\"MA\"'"
    menus $<TARGET_FILE:clawcabinet> ${MN_DATA}
    ${MN_E2E}/scripts/menus_first_start.json ${MN_E2E}/scripts/menus_second_start.json)
set_tests_properties(e2e_menus_first_and_second_start
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
