# Certification work of slotsim: exact return, PAR sheet, replay, hit frequency, MPI runs.
slots_add_test(certify_tests certify slotsim_lib game_outcome)
