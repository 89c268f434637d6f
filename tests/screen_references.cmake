# Reference screenshots of the screens outside the machine, each shown to notice one missing
# element, on the offscreen renderer with taps and keys sent the way the platform sends them.
slots_add_test(screen_references_modules_tests references/modules game_modules_ui game_shell
               engine_render engine_platform)
if(TARGET screen_references_modules_tests)
    target_compile_definitions(screen_references_modules_tests PRIVATE
                               SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(screen_references_modules_tests generated_content)
endif()
