# slotsim validate against level grid layouts.
slots_add_test(slotsim_grid_layout_tests tools/gridlayout slotsim_lib)
