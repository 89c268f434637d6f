# The round flow: the post-spin chain and its links, the in-level scene, the level replacer.
slots_add_test(flow_chain_tests flow game_chain game_scene_replacer)
slots_add_test(flow_popup_links_tests flow/popuplinks game_popup_links game_celebration_links
               game_shell engine_render engine_platform)
if(TARGET flow_popup_links_tests)
    target_compile_definitions(flow_popup_links_tests PRIVATE SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}")
    add_dependencies(flow_popup_links_tests generated_content)
endif()
