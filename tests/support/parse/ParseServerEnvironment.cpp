#include "tests/support/parse/ParseServerEnvironment.h"

#include <fstream>
#include <map>
#include <thread>

namespace test_support {

std::optional<ParseServerSettings> loadParseServerSettings(const std::string& envFile,
                                                           std::string* error) {
    std::ifstream in(envFile);
    if (!in) {
        if (error) {
            *error = envFile +
                     ": not found; the Parse server is started by the ctest fixture "
                     "parse_server_start (run the test through ctest, or start it with "
                     "scripts/parse-server/start.sh <state dir>)";
        }
        return std::nullopt;
    }
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    ParseServerSettings settings{values["PARSE_SERVER_URL"], values["PARSE_APP_ID"],
                                 values["PARSE_REST_API_KEY"], values["PARSE_MASTER_KEY"]};
    if (settings.restRoot.empty() || settings.appId.empty() || settings.restApiKey.empty() ||
        settings.masterKey.empty()) {
        if (error) {
            *error = envFile +
                     ": incomplete (PARSE_SERVER_URL, PARSE_APP_ID, PARSE_REST_API_KEY "
                     "and PARSE_MASTER_KEY are all needed)";
        }
        return std::nullopt;
    }
    return settings;
}

std::string parseServerEnvFile() {
#ifdef SLOTS_PARSE_SERVER_ENV_FILE
    return SLOTS_PARSE_SERVER_ENV_FILE;
#else
    return "parse-server.env";
#endif
}

bool drainUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done,
                std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (queue.drain() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

engine::HttpResponse masterKeyRequest(const ParseServerSettings& server, engine::HttpMethod method,
                                      const std::string& path, const std::string& body) {
    engine::MainThreadQueue queue;
    engine::HttpClient client(queue);
    engine::HttpRequest request;
    request.method = method;
    request.url = server.restRoot + path;
    request.headers = {"Content-Type: application/json", "X-Parse-Application-Id: " + server.appId,
                       "X-Parse-Master-Key: " + server.masterKey};
    request.body = body;
    request.totalTimeout = std::chrono::seconds(20);
    std::optional<engine::HttpResponse> answer;
    client.send(request, [&answer](const engine::HttpResponse& response) { answer = response; });
    if (!drainUntil(
            queue, [&answer] { return answer.has_value(); }, std::chrono::seconds(25))) {
        engine::HttpResponse timedOut;
        timedOut.error = request.url + ": no answer within 25 s";
        return timedOut;
    }
    return *answer;
}

}  // namespace test_support
