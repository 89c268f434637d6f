# Reference screenshots of the screens outside the machine, each shown to notice one missing
# element, on the offscreen renderer with taps and keys sent the way the platform sends them.
slots_add_test(screen_references_modules_tests references/modules game_modules_ui game_shell
               engine_render engine_platform)
if(TARGET screen_references_modules_tests)
    target_compile_definitions(screen_references_modules_tests PRIVATE
                               SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(screen_references_modules_tests generated_content)
endif()
slots_add_test(screen_references_menu_tests references/menu game_menu_popups game_paytable
               game_bonus_screens game_celebrations game_text_utils game_shell engine_render
               engine_platform game_slot game_level_assets game_win_animations game_bonus
               game_economy)
if(TARGET screen_references_menu_tests)
    target_compile_definitions(screen_references_menu_tests PRIVATE
                               SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(screen_references_menu_tests generated_content)
endif()
slots_add_parse_test(screen_references_leaderboard_parse_tests references/leaderboard
                     game_modules_ui game_shell engine_render engine_platform)
if(TARGET screen_references_leaderboard_parse_tests)
    target_compile_definitions(screen_references_leaderboard_parse_tests PRIVATE
                               SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(screen_references_leaderboard_parse_tests generated_content)
endif()
# Broken pay-table files and bonus prize tables: named with their key and value, the rest or
# the packaged prizes shown.
slots_add_test(screen_bad_input_tests references/badinput game_paytable game_bonus_screens
               game_bonus game_shell engine_render engine_platform)
if(TARGET screen_bad_input_tests)
    target_compile_definitions(screen_bad_input_tests PRIVATE
                               SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(screen_bad_input_tests generated_content)
endif()
