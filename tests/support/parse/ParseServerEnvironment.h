#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/network/HttpClient.h"
#include "engine/threading/MainThreadQueue.h"

namespace test_support {

// The local Parse server that scripts/parse-server/start.sh started for this test run.
struct ParseServerSettings {
    std::string restRoot;  // "http://127.0.0.1:<port>/1/"
    std::string appId;
    std::string restApiKey;
    std::string masterKey;
};

// Reads the file start.sh wrote (KEY=value lines). Nothing, with `error` saying what is
// missing, when the server is not running.
std::optional<ParseServerSettings> loadParseServerSettings(const std::string& envFile,
                                                           std::string* error);

// The file the ctest fixture's start.sh writes (compiled into the Parse tests).
std::string parseServerEnvFile();

// Runs `queue` until `done` holds or `timeout` passes; false on time-out. Tests use it so a
// missing answer fails with a message instead of hanging.
bool drainUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A request with the master key (setting up and inspecting rows behind the game's back).
// Blocks for at most 20 s; the response's error says why it failed.
engine::HttpResponse masterKeyRequest(const ParseServerSettings& server, engine::HttpMethod method,
                                      const std::string& path, const std::string& body = {});

}  // namespace test_support
