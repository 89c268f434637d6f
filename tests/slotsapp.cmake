# The `slots` program: command line, content location, frame loop.
slots_add_test(slots_shell_tests slotsapp game_slots_shell)
