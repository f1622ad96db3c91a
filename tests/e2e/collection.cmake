# The collection room: scrolled to the bottom and left for the menu, headless; and pictures of
# its top and its bottom in a real window, which must not be blank.
set(COLL_E2E ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME e2e_collection_scroll_home
  COMMAND ${COLL_E2E}/expect_run.sh 0 "script finished" --
    $<TARGET_FILE:clawcabinet> --headless --data-dir ${CMAKE_BINARY_DIR}/e2e-data/collection
    --scene CollectionRoom --screen 540x1170 --script ${COLL_E2E}/scripts/collection_scroll_home.json)
set_tests_properties(e2e_collection_scroll_home PROPERTIES
  ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")

claw_screenshot_test(collection_top_screenshot ${CMAKE_BINARY_DIR}/collection_top.png 540x1170
  $<TARGET_FILE:clawcabinet> --data-dir ${CMAKE_BINARY_DIR}/e2e-data/collection-top --lang en
  --scene CollectionRoom --screen 540x1170 --frames 40)
claw_screenshot_test(collection_bottom_screenshot ${CMAKE_BINARY_DIR}/collection_bottom.png
  540x1170 $<TARGET_FILE:clawcabinet> --data-dir ${CMAKE_BINARY_DIR}/e2e-data/collection-bottom
  --lang ja --scene CollectionRoom --screen 540x1170
  --script ${COLL_E2E}/scripts/collection_to_bottom.json --frames 200)

# From the menu (the age gate answered before): the collection button opens the room with its
# analytics event, the room is scrolled to the bottom and its home button goes back.
set(COLL_DATA ${CMAKE_BINARY_DIR}/e2e-data/collection-menu)
add_test(NAME e2e_collection_from_the_menu
  COMMAND sh -c
    "rm -rf \"$2\" && mkdir -p \"$2\" && \"$1\" --headless --data-dir \"$2\" --frames 1 >/dev/null && sqlite3 \"$2/settings.sqlite3\" \"INSERT OR REPLACE INTO settings VALUES('MOLLIPOP_AD_YEAER', 2009)\" && \"$1\" --headless --consent granted --lang en --screen 540x1170 --data-dir \"$2\" --script \"$3\" --dump \"$2.json\" && test \"$(jq -c '[.analytics[] | select(.event == \"select_content\") | .params]' \"$2.json\")\" = '[{\"content_type\":\"COLLECTION\",\"item_id\":\"collection\"}]'"
    collection $<TARGET_FILE:clawcabinet> ${COLL_DATA} ${COLL_E2E}/scripts/collection_from_menu.json)
set_tests_properties(e2e_collection_from_the_menu PROPERTIES
  ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
