# The reward modules' screens on the offscreen renderer, with taps and keys sent the way the
# platform sends them, over the real desktop host.
slots_add_test(modules_screens_tests modules/screens game_modules_ui game_shell host_desktop
               engine_bridge engine_render engine_platform)
if(TARGET modules_screens_tests)
    target_compile_definitions(modules_screens_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(modules_screens_tests generated_content)
endif()
# The leaderboard dialog against the real Parse server of the test fixture.
slots_add_parse_test(modules_screens_parse_tests modules/screens/parse game_modules_ui game_shell
                     engine_render engine_platform)
if(TARGET modules_screens_parse_tests)
    target_compile_definitions(modules_screens_parse_tests PRIVATE
                               SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(modules_screens_parse_tests generated_content)
endif()
