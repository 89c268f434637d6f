# A level's round between spins: its stored text read back against the level (hostile values
# refused), its place in the player's one write per spin, and a round continued after a
# restart playing as the uninterrupted one.
slots_add_test(round_state_tests round game_slot game_economy game_outcome engine_storage)
if(TARGET game_ingame AND TARGET slots)
    slots_add_test(round_scene_tests round/scene game_ingame rapidjson_headers)
    if(TARGET round_scene_tests)
        target_compile_definitions(round_scene_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}"
                                   SLOTS_PROGRAM="$<TARGET_FILE:slots>")
        add_dependencies(round_scene_tests slots generated_content)
    endif()
endif()
