# The rate, share and version update prompts on the offscreen renderer, with taps sent the way
# the platform sends them.
slots_add_test(prompts_popup_tests prompts game_prompt_popups game_popup_queue_tasks game_shell engine_render
               engine_platform host_desktop)
if(TARGET prompts_popup_tests)
    target_compile_definitions(prompts_popup_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(prompts_popup_tests generated_content)
endif()
# The service modules' popups in the popup queue, with their screens answered by the test.
slots_add_test(prompts_queue_module_tests prompts/modules game_popup_module_tasks game_shell
               engine_render engine_platform game_economy)
if(TARGET prompts_queue_module_tests)
    target_compile_definitions(prompts_queue_module_tests PRIVATE
                               SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
endif()
