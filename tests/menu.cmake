# Main menu, level button, celebrations and usage tracking.
slots_add_test(economy_tracking_tests economy/tracking game_tracking test_support engine_bridge)
