# The reels: geometry and filler draws alone, then the reels, grid layer, win lines and borders
# on the offscreen renderer with the generated content.
slots_add_test(reels_geometry_tests reels/geometry game_reels_geometry engine_render)
