# Main menu, level button, celebrations and usage tracking.
slots_add_test(economy_tracking_tests economy/tracking game_tracking test_support engine_bridge)

# Screens: the offscreen renderer, the packaged layouts and the generated pictures.
function(menu_screen_test name)
    if(TARGET ${name})
        target_compile_definitions(${name} PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}"
                                   SLOTS_BINARY_DIR="${CMAKE_BINARY_DIR}")
        target_link_libraries(${name} PRIVATE engine_platform)
        add_dependencies(${name} generated_content)
    endif()
endfunction()
slots_add_test(celebrations_tests celebrations game_celebrations game_animations game_text_utils game_level_assets game_slot game_economy)
menu_screen_test(celebrations_tests)
slots_add_test(main_menu_tests menu game_main_menu)
menu_screen_test(main_menu_tests)
slots_add_parse_test(main_menu_parse_tests menu/parse game_main_menu test_support)
menu_screen_test(main_menu_parse_tests)
