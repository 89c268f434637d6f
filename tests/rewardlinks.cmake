# The reward steps of a spin's presentation inside the running game: the level-up with its
# reward and the jump to a newly unlocked machine, and the advertising placements after big wins
# and level-ups (through the desktop host's ads), and the download of a machine not on the device
# (from a loopback HTTP server).
if(TARGET game_ingame AND TARGET slots)
    slots_add_test(reward_links_tests rewardlinks game_ingame host_desktop test_support)
    target_compile_definitions(reward_links_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}"
                               SLOTS_PROGRAM="$<TARGET_FILE:slots>")
    add_dependencies(reward_links_tests slots generated_content)
endif()
