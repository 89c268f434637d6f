# The rate, share and version update prompts on the offscreen renderer, with taps sent the way
# the platform sends them.
slots_add_test(prompts_popup_tests prompts game_prompt_popups game_popup_queue_tasks game_shell engine_render
               engine_platform host_desktop)
if(TARGET prompts_popup_tests)
    target_compile_definitions(prompts_popup_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(prompts_popup_tests generated_content)
endif()
