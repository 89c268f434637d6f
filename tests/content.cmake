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
# The generated content holds every name the packaged levels' assets give.
slots_add_test(contentgen_level_assets_tests tools/contentgen/levels contentgen_lib
               game_level_assets engine_skeleton engine_sprites engine_layout engine_audio
               engine_render)
if(TARGET contentgen_level_assets_tests)
    target_compile_definitions(contentgen_level_assets_tests PRIVATE
        SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}"
        SLOTS_PACKAGED_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
    add_dependencies(contentgen_level_assets_tests generated_content)
endif()
slots_add_test(level_bundles_tests levels/bundles game_level_bundles test_support)
if(TARGET level_bundles_tests)
    target_compile_definitions(level_bundles_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(level_bundles_tests generated_content)
endif()
slots_add_test(sound_set_tests sound/set game_sound_set engine_threading)
