/*
 * Gives tests the settings of a local Parse server and a blocking way to work with its rows. The
 * settings come from a KEY=value file; masterKeyRequest turns the HTTP client's callback into a
 * plain return value by draining a queue of its own. replaceClassRows is built on that request and
 * seededRows supplies rows it can post back. Failures are returned as an empty or false result, or
 * in the response, with a message where the caller passed a place for it.
 */
#include "tests/support/parse/ParseServerEnvironment.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <map>
#include <sstream>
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
        // Only the first '=' splits the line, so "KEY=a=b" gives the value "a=b". Lines without
        // one are skipped, and a repeated key keeps its last value.
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    // operator[] makes an empty string for a key the file lacks, so the check below catches
    // missing and empty values alike.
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
    // A relative name, so it is looked for in the working directory of the test.
    return "parse-server.env";
#endif
}

bool drainUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done,
                std::chrono::milliseconds timeout) {
    // The steady clock keeps the wait right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // `done` is asked before the deadline is looked at, so a condition that already holds gives
    // true even with a zero timeout.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Sleeps only when the queue had nothing to run; while work keeps coming it is drained
        // without a pause.
        if (queue.drain() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

engine::HttpResponse masterKeyRequest(const ParseServerSettings& server, engine::HttpMethod method,
                                      const std::string& path, const std::string& body) {
    // A queue of its own means that waiting here runs no callbacks of the caller's queue. It is
    // declared before the client that refers to it, so it is destroyed after it.
    engine::MainThreadQueue queue;
    engine::HttpClient client(queue);
    engine::HttpRequest request;
    request.method = method;
    request.url = server.restRoot + path;
    request.headers = {"Content-Type: application/json", "X-Parse-Application-Id: " + server.appId,
                       "X-Parse-Master-Key: " + server.masterKey};
    request.body = body;
    // Shorter than the 25 s wait below, so a slow server normally shows up as the client's own
    // error and the fallback message is left for a callback that does not come.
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

bool replaceClassRows(const ParseServerSettings& server, const std::string& className,
                      const std::vector<std::string>& rows, std::string* error) {
    // Returns false in every case, so a failing step can fill in the message and leave in one
    // statement.
    const auto fail = [error](const std::string& what, const engine::HttpResponse& answer) {
        if (error) {
            *error = what + ": " + answer.error + " " + answer.body;
        }
        return false;
    };
    const std::string route = "classes/" + className;
    // Deletes page by page: the server answers at most 100 rows a request unless asked more.
    for (;;) {
        // Each round lists from the start instead of skipping ahead, because the rows just deleted
        // are gone from the listing. With 2500 rows, rounds of 1000, 1000 and 500 are deleted and
        // a fourth finds none and ends the loop.
        const std::string listRoute = route + "?limit=1000";
        const auto listed = masterKeyRequest(server, engine::HttpMethod::Get, listRoute);
        if (!listed.succeeded) {
            return fail("GET " + listRoute, listed);
        }
        rapidjson::Document document;
        document.Parse(listed.body.c_str());
        if (!document.IsObject() || !document.HasMember("results") ||
            !document["results"].IsArray()) {
            return fail("GET " + listRoute + " (no \"results\" array)", listed);
        }
        if (document["results"].Empty()) {
            break;
        }
        for (const auto& row : document["results"].GetArray()) {
            if (row.IsObject() && row.HasMember("objectId") && row["objectId"].IsString()) {
                const std::string rowRoute = route + "/" + row["objectId"].GetString();
                const auto deleted = masterKeyRequest(server, engine::HttpMethod::Delete, rowRoute);
                if (!deleted.succeeded) {
                    return fail("DELETE " + rowRoute, deleted);
                }
            }
        }
    }
    // Rows are posted one by one in the given order. The first refusal ends the work, leaving the
    // class with the rows posted before it.
    for (const auto& row : rows) {
        const auto created = masterKeyRequest(server, engine::HttpMethod::Post, route, row);
        if (!created.succeeded) {
            return fail("POST " + route + " " + row, created);
        }
    }
    return true;
}

std::optional<std::vector<std::string>> seededRows(const std::string& className,
                                                   std::string* error) {
    const std::string path =
        std::string(SLOTS_SOURCE_DIR) + "/scripts/parse-server/seed/" + className + ".json";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document seed;
    seed.Parse(text.str().c_str());
    // A file that did not open leaves the stream failed; an empty or malformed one leaves a
    // document that is not an object. Both end in the same message.
    if (!file || !seed.IsObject() || !seed.HasMember("rows") || !seed["rows"].IsArray()) {
        if (error) {
            *error = path + ": not a seed file with a \"rows\" array";
        }
        return std::nullopt;
    }
    std::vector<std::string> rows;
    for (const auto& row : seed["rows"].GetArray()) {
        // Writes the row back as compact JSON, the form replaceClassRows sends as a request body.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        row.Accept(writer);
        rows.emplace_back(buffer.GetString(), buffer.GetSize());
    }
    return rows;
}

}  // namespace test_support
