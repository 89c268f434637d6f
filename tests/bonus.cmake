# The bonus games on screen, with taps through the platform's input path.
slots_add_test(bonus_screens_tests bonus/screens game_bonus_screens game_shell engine_render
               engine_platform)
if(TARGET bonus_screens_tests)
    target_compile_definitions(bonus_screens_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(bonus_screens_tests generated_content)
endif()
