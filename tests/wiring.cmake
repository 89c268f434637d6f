# The service modules wired into the running game: the popup queue behind the menu's buttons,
# placements, the daily bonus and the version update on the menu, the back key, the lifecycle
# steps and the analytics of a whole session.
if(TARGET game_ingame AND TARGET slots)
    slots_add_test(wiring_tests wiring game_ingame analytics_collector test_support)
    if(TARGET wiring_tests)
        target_compile_definitions(wiring_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
        add_dependencies(wiring_tests generated_content)
    endif()
endif()
# The same game against the local Parse server.
if(TARGET game_ingame AND TARGET slots AND COMMAND slots_add_parse_test)
    slots_add_parse_test(wiring_parse_tests wiring/parse game_ingame rapidjson_headers)
    if(TARGET wiring_parse_tests)
        target_compile_definitions(wiring_parse_tests PRIVATE
                                   SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
        add_dependencies(wiring_parse_tests generated_content)
    endif()
endif()
