# The in-level scene and the `slots` program: the real scene of packaged levels on the
# offscreen renderer with touches through the director, the program run as a player runs it,
# and one run in a real window under Xvfb clicked with xdotool.
if(TARGET game_ingame AND TARGET slots)
    slots_add_test(scene_tests scene game_ingame)
    slots_add_test(scene_program_tests scene/program game_ingame)
    slots_add_test(scene_screenshot_tests scene/screens game_ingame)
    slots_add_test(scene_window_tests scene/window game_economy engine_storage)
    foreach(scene_test scene_tests scene_program_tests scene_screenshot_tests scene_window_tests)
        target_compile_definitions(${scene_test} PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}"
                                   SLOTS_PROGRAM="$<TARGET_FILE:slots>")
        add_dependencies(${scene_test} slots generated_content)
    endforeach()
endif()
