# The round flow: the post-spin chain and its links, the in-level scene, the level replacer.
slots_add_test(flow_chain_tests flow game_chain game_scene_replacer)
