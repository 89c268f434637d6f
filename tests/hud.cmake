# The popup templates and the in-level HUD, on the offscreen renderer with touches sent the way
# the platform sends them.
slots_add_test(popup_templates_tests popup game_popup_templates game_shell engine_render
               engine_platform)
slots_add_test(hud_tests hud game_hud game_shell engine_render engine_platform game_sound_set
               game_level_assets game_win_animations)
foreach(screen_tests popup_templates_tests hud_tests)
    if(TARGET ${screen_tests})
        target_compile_definitions(${screen_tests} PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
        add_dependencies(${screen_tests} generated_content)
    endif()
endforeach()
