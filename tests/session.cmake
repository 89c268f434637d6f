# The `slots` program's headless visit of the whole game, run as a process.
if(TARGET slots)
    slots_add_test(app_session_tests app/session)
    target_compile_definitions(app_session_tests PRIVATE SLOTS_PROGRAM="$<TARGET_FILE:slots>")
    add_dependencies(app_session_tests slots)
endif()
# The game killed at random moments and started again, many times.
if(TARGET slots)
    slots_add_test(app_kill_tests app/kill rapidjson_headers)
    target_compile_definitions(app_kill_tests PRIVATE SLOTS_PROGRAM="$<TARGET_FILE:slots>")
    add_dependencies(app_kill_tests slots)
endif()
