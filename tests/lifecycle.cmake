# Going to the background and back, and the whole game started and ended again in one process.
if(TARGET game_ingame AND TARGET slots)
    slots_add_test(lifecycle_tests lifecycle game_ingame)
    if(TARGET lifecycle_tests)
        target_compile_definitions(lifecycle_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
        add_dependencies(lifecycle_tests generated_content)
    endif()
endif()
# The whole game in a real window under Xvfb, clicked with xdotool, started twice.
if(TARGET slots)
    slots_add_test(lifecycle_window_tests lifecycle/window game_economy engine_storage)
    if(TARGET lifecycle_window_tests)
        target_compile_definitions(lifecycle_window_tests PRIVATE
                                   SLOTS_PROGRAM="$<TARGET_FILE:slots>")
        add_dependencies(lifecycle_window_tests slots)
    endif()
endif()
