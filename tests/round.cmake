# A level's round between spins: its stored text read back against the level (hostile values
# refused), its place in the player's one write per spin, and a round continued after a
# restart playing as the uninterrupted one.
slots_add_test(round_state_tests round game_slot game_economy game_outcome engine_storage)
if(TARGET game_ingame AND TARGET slots)
    slots_add_test(round_scene_tests round/scene game_ingame)
    # Apart from the game's code: the program runner's SpinLine record would clash with the
    # reels' SpinLine class in one executable.
    slots_add_test(round_program_tests round/program game_economy engine_storage
                   rapidjson_headers)
    if(TARGET round_program_tests)
        target_compile_definitions(round_program_tests PRIVATE SLOTS_PROGRAM="$<TARGET_FILE:slots>")
        add_dependencies(round_program_tests slots)
    endif()
    if(TARGET round_scene_tests)
        target_compile_definitions(round_scene_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}"
                                   SLOTS_PROGRAM="$<TARGET_FILE:slots>")
        add_dependencies(round_scene_tests slots generated_content)
    endif()
endif()
slots_add_test(round_links_tests round/links game_popup_links game_shell engine_render
               engine_platform)
if(TARGET round_links_tests)
    target_compile_definitions(round_links_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(round_links_tests generated_content)
endif()
