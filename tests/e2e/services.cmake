# The game with its phone services, from the opening scene: two rounds on free stage 0 and the
# home button, with the analytics rows and the dump's ads checked afterwards.
set(SV_E2E ${CMAKE_CURRENT_LIST_DIR})
set(SV_DATA ${CMAKE_BINARY_DIR}/e2e-data)
set(SV_EVENTS "SELECT name, json_extract(params, '$.content_type'), json_extract(params, '$.item_id'), json_extract(params, '$.virtual_currency_name'), json_extract(params, '$.value') FROM events ORDER BY id")
add_test(NAME e2e_services_two_rounds_home_with_ads
  COMMAND ${SV_E2E}/services_run.sh ${SV_DATA}/services-ads ${SV_DATA}/services-ads.json
    "sql:${SV_EVENTS}=>select_content|FREE_STAGE|toy_box||;;earn_virtual_currency|||toy_box|2;;earn_virtual_currency|||app_end|2"
    "jq:[.ads.shown[].format]=>[\"banner\",\"interstitial\"]"
    "jq:.ads.requestConfiguration=>{\"maxAdContentRating\":\"G\",\"tagForChildDirectedTreatment\":\"true\"}"
    "jq:[.analytics[].event]=>[\"select_content\",\"earn_virtual_currency\",\"earn_virtual_currency\"]"
    --
    $<TARGET_FILE:clawcabinet> --headless --data-dir ${SV_DATA}/services-ads
    --script ${SV_E2E}/scripts/ads_two_rounds_home.json --dump ${SV_DATA}/services-ads.json)
# The game never waits on an ad: offline, or with no ad ever filled, every flow plays to its end.
set(SV_no_network --offline)
set(SV_no_fill --ads-fill 0 --consent granted)
foreach(kind no_network no_fill)
  add_test(NAME e2e_services_flows_end_without_ads_${kind}
    COMMAND ${SV_E2E}/services_run.sh ${SV_DATA}/services-${kind} ${SV_DATA}/services-${kind}.json
      "jq:.ads.shown=>[]"
      "jq:.scene=>\"MenuScene\""
      "sql:SELECT json_extract(params, '$.virtual_currency_name'), json_extract(params, '$.value') FROM events WHERE name = 'earn_virtual_currency' ORDER BY id=>toy_box|2;;chick_parade|0;;app_end|2"
      --
      $<TARGET_FILE:clawcabinet> --headless --data-dir ${SV_DATA}/services-${kind} ${SV_${kind}}
      --script ${SV_E2E}/scripts/no_ads_two_rounds_home.json --dump ${SV_DATA}/services-${kind}.json)
endforeach()
set_tests_properties(e2e_services_two_rounds_home_with_ads e2e_services_flows_end_without_ads_no_network
  e2e_services_flows_end_without_ads_no_fill
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
