# A player's whole visit, in the real game over its real content: start, the main menu's
# rewards, a machine with its celebrations and bonus game, the shop, quit and start again.
if(TARGET game_ingame AND TARGET slots)
    slots_add_test(journey_tests journey game_ingame)
    if(TARGET journey_tests)
        target_compile_definitions(journey_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
        add_dependencies(journey_tests generated_content)
    endif()
endif()
