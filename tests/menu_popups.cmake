# The menu popups on the offscreen renderer, with taps and keys sent the way the platform
# sends them.
slots_add_test(menu_popups_tests popup/menu game_menu_popups game_shell engine_render
               engine_platform game_slot game_level_assets game_win_animations game_bonus)
if(TARGET menu_popups_tests)
    target_compile_definitions(menu_popups_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(menu_popups_tests generated_content)
endif()
