# The reels: geometry and filler draws alone, then the reels, grid layer, win lines and borders
# on the offscreen renderer with the generated content.
slots_add_test(reels_geometry_tests reels/geometry game_reels_geometry engine_render)
slots_add_test(reels_tests reels game_reels game_level_assets game_economy engine_render engine_layout)
if(TARGET reels_tests)
    target_compile_definitions(reels_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(reels_tests generated_content)
endif()
