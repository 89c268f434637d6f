# The `slots` program's headless visit of the whole game, run as a process.
if(TARGET slots)
    slots_add_test(app_session_tests app/session)
    target_compile_definitions(app_session_tests PRIVATE SLOTS_PROGRAM="$<TARGET_FILE:slots>")
    add_dependencies(app_session_tests slots)
endif()
