# Backend client against the real Parse server.
slots_add_parse_test(modulecommon_backend_parse_tests modulecommon/backend/parse game_modulecommon)
