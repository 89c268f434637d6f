#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Makes `className` hold exactly `rows` (JSON objects), with the master key. False, with
// `error` naming the request and the server's answer, when any step is refused.
bool replaceClassRows(const ParseServerSettings& server, const std::string& className,
                      const std::vector<std::string>& rows, std::string* error);

// The rows scripts/parse-server/seed/<className>.json seeds the server with, as JSON texts, so a
// test that changed a class can put it back for the tests after it. Nothing, with `error`
// naming the file, when it does not read.
std::optional<std::vector<std::string>> seededRows(const std::string& className,
                                                   std::string* error);

}  // namespace test_support
