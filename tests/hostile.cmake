# Hostile input: every reader refuses what it cannot hold with a message, or handles it.
slots_add_test(hostile_engine_tests hostile/engine engine_storage engine_files engine_render
    engine_particles)
slots_add_test(hostile_economy_tests hostile/economy game_economy engine_storage)
slots_add_test(hostile_slot_tests hostile/slot game_slot)
slots_add_test(hostile_slotsim_tests hostile/slotsim slotsim_lib game_outcome)
