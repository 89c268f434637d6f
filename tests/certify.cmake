# Certification work of slotsim: exact return, PAR sheet, replay, hit frequency, MPI runs.
slots_add_test(certify_tests certify slotsim_lib game_outcome)
if(TARGET certify_tests)
    # The MPI tests start the slotsim program itself under mpirun.
    add_dependencies(certify_tests slotsim)
    target_compile_definitions(certify_tests PRIVATE SLOTSIM_BINARY="$<TARGET_FILE:slotsim>")
endif()
