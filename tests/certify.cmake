# Certification work of slotsim: exact return, PAR sheet, replay, hit frequency, MPI runs.
slots_add_test(certify_tests certify slotsim_lib game_outcome)
if(TARGET certify_tests)
    # The MPI tests start the slotsim program itself under mpirun.
    add_dependencies(certify_tests slotsim)
    target_compile_definitions(certify_tests PRIVATE SLOTSIM_BINARY="$<TARGET_FILE:slotsim>")
endif()
# Replay against the game's own headless play.
if(TARGET slots)
    slots_add_test(certify_replay_tests certify/replay slotsim_lib)
    if(TARGET certify_replay_tests)
        target_compile_definitions(certify_replay_tests PRIVATE SLOTS_PROGRAM="$<TARGET_FILE:slots>")
        add_dependencies(certify_replay_tests slots)
        if(TARGET generated_content)
            add_dependencies(certify_replay_tests generated_content)
        endif()
    endif()
endif()
