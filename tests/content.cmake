# Win animation catalogue, level assets, level bundles and the game's sound set.
slots_add_test(win_animations_tests reels/winanimations game_win_animations)
if(TARGET win_animations_tests)
    target_compile_definitions(win_animations_tests PRIVATE
        SLOTS_PACKAGED_DATA_DIR="${PROJECT_SOURCE_DIR}/content")
endif()
slots_add_test(level_assets_tests levels/assets game_level_assets)
if(TARGET level_assets_tests)
    target_compile_definitions(level_assets_tests PRIVATE
        SLOTS_PACKAGED_LEVELS_DIR="${PROJECT_SOURCE_DIR}/content/levels")
endif()
