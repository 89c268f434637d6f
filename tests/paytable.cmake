# The pay table screen, on the offscreen renderer with taps through the platform's input path.
slots_add_test(paytable_tests popup/paytable game_paytable game_shell engine_render engine_platform)
if(TARGET paytable_tests)
    target_compile_definitions(paytable_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(paytable_tests generated_content)
endif()
