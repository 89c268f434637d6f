# slotsim validate against level grid layouts.
slots_add_test(slotsim_grid_layout_tests tools/gridlayout slotsim_lib)
# The game's frame loop in the background: no frames, a blocking wait on the window's events.
slots_add_test(game_loop_background_tests slotsapp/background game_slots_shell game_lifecycle)
