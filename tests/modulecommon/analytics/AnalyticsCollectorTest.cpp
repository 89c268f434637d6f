/*
 * Tests the collector that receives and checks analytics requests, so that tests relying on it can
 * trust its refusals. Each test starts its own collector, and post sends it a signed request
 * through a real HttpClient, draining the queue until the answer arrives. The tests then compare
 * the HTTP status with what the collector recorded: the problems of the newest request, whether
 * its signature held, and the events it collected. Events from a refused request must never appear
 * among the collected ones.
 */
#include "tools/analytics-collector/AnalyticsCollector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/network/HttpClient.h"
#include "engine/threading/MainThreadQueue.h"
#include "game/modulecommon/Base64.h"
#include "game/modulecommon/Hmac.h"

namespace {

using analytics_collector::AnalyticsCollector;
using analytics_collector::CollectorAnswer;

constexpr const char* GAME_KEY = "gamekey";
constexpr const char* SECRET = "secret";
// A fragment without braces or outer commas, so that event bodies can splice it in between other
// fields.
constexpr const char* SESSION = "\"session_id\":\"1b4e28ba-2fa1-41d2-883f-0016d3cca427\"";

// Builds one valid event as a JSON object; callers add the list brackets. The extra text goes in
// just before the closing brace, so it must be empty or start with a comma, as in ",\"length\":5".
std::string event(const std::string& category, const std::string& extra = "") {
    return "{\"category\":\"" + category +
           "\",\"user_id\":\"u\",\"session_num\":1,\"client_ts\":1766491200,\"os_version\":"
           "\"android 13\",\"sdk_version\":\"rest api v2\"," +
           SESSION + ",\"platform\":\"android\",\"v\":2,\"device\":\"d\",\"manufacturer\":\"m\"" +
           extra + "}";
}

// The signature covers the exact bytes of the body, so it must be made from the final text.
// Passing another secret gives a well-formed signature that the collector must reject.
std::string sign(const std::string& body, const std::string& secret = SECRET) {
    const auto digest = Hmac::compute(secret, body);
    return Base64::encode(std::string(digest.begin(), digest.end()));
}

// The checks the game's tests rely on must themselves refuse what is wrong.
class AnalyticsCollectorTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs against a
    // collector that did not start.
    void SetUp() override { ASSERT_TRUE(m_collector.start()); }

    // An empty signature means that the body is signed with the right secret; pass a text to send
    // a different one. Extra headers follow the two standard ones.
    engine::HttpResponse post(const std::string& endpoint, const std::string& body,
                              std::vector<std::string> extraHeaders = {},
                              const std::string& signature = "") {
        engine::HttpRequest request;
        request.method = engine::HttpMethod::Post;
        request.url = m_collector.baseUrl() + GAME_KEY + "/" + endpoint;
        request.headers = {"Content-Type: application/json",
                           "Authorization: " + (signature.empty() ? sign(body) : signature)};
        request.headers.insert(request.headers.end(), extraHeaders.begin(), extraHeaders.end());
        request.body = body;
        // Staying empty until the callback runs tells "no answer yet" apart from an answer that
        // reports a failure.
        std::optional<engine::HttpResponse> answer;
        m_http.send(request, [&](const engine::HttpResponse& response) { answer = response; });
        // The callback is delivered through m_queue, so this thread has to drain it while it
        // waits. After ten seconds the loop gives up and a default response is returned, which
        // leaves the caller's status check to fail instead of the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answer && std::chrono::steady_clock::now() < deadline) {
            m_queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return answer.value_or(engine::HttpResponse{});
    }

    // Needs at least one recorded request, so call it only after post.
    std::vector<std::string> lastProblems() const { return m_collector.requests().back().problems; }

    AnalyticsCollector m_collector{GAME_KEY, SECRET};
    // Must stay declared before m_http, which is built with a reference to it. Members are
    // destroyed in reverse order, so the client goes before its queue.
    engine::MainThreadQueue m_queue;
    engine::HttpClient m_http{m_queue};
};

TEST_F(AnalyticsCollectorTest, InitAnswersEnabledAndItsServerTime) {
    m_collector.setServerTime(1234);
    const auto answer = post(
        "init", "{\"platform\":\"android\",\"sdk_version\":\"rest api v2\",\"os_version\":\"x\"}");
    EXPECT_EQ(answer.responseCode, 200);
    EXPECT_EQ(answer.body, "{\"enabled\":true,\"server_ts\":1234,\"flags\":[]}");
}

TEST_F(AnalyticsCollectorTest, GoodEventsAreCollected) {
    const auto answer =
        post("events", "[" + event("user") + "," + event("session_end", ",\"length\":5") + "," +
                           event("design", ",\"event_id\":\"a:b\",\"value\":1.5") + "]");
    EXPECT_EQ(answer.responseCode, 200) << answer.body;
    EXPECT_EQ(m_collector.collectedEvents().size(), 3u);
}

TEST_F(AnalyticsCollectorTest, AnnotationsInAnyOrderAreTaken) {
    // Here "session_num" comes before "user_id", the reverse of what event() builds, so a check
    // that relied on position would fail.
    const std::string swapped =
        "{\"category\":\"user\",\"session_num\":1,\"user_id\":\"u\",\"client_ts\":1766491200,"
        "\"os_version\":\"android 13\",\"sdk_version\":\"rest api v2\"," +
        std::string(SESSION) +
        ",\"platform\":\"android\",\"v\":2,\"device\":\"d\",\"manufacturer\":\"m\"}";
    const auto answer = post("events", "[" + swapped + "]");
    EXPECT_EQ(answer.responseCode, 200) << answer.body;
    EXPECT_EQ(m_collector.collectedEvents().size(), 1u);
}

TEST_F(AnalyticsCollectorTest, RefusesWhatTheServiceWould) {
    struct Case {
        const char* name;
        std::string body;
        long status;
        std::string problem;
    };
    // Replaces the first match only, and the searched text must occur, because replace throws when
    // find returns npos. Searching for "android" with both quotes hits the platform, not "android
    // 13", where the closing quote comes later.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // These fields are valid together; the business cases below each break one of them or add to
    // them.
    const std::string business =
        ",\"event_id\":\"Bundle:coins_1\",\"amount\":99,\"currency\":\"USD\",\"transaction_num\":1";
    const Case cases[] = {
        {"unknown platform", "[" + replaced(event("user"), "\"android\"", "\"desktop\"") + "]", 400,
         "event 0: \"platform\" \"desktop\" is not a platform of the service"},
        {"os version without platform",
         "[" + replaced(event("user"), "\"android 13\"", "\"unknown\"") + "]", 400,
         "event 0: \"os_version\" \"unknown\" is not \"<platform> <version>\""},
        {"empty device", "[" + replaced(event("user"), "\"device\":\"d\"", "\"device\":\"\"") + "]",
         400, "event 0: \"device\" is empty or longer than 64"},
        {"category twice", "[" + event("user", ",\"category\":\"business\"") + "]", 400,
         "event 0: \"category\" appears twice"},
        {"design id with a slash", "[" + event("design", ",\"event_id\":\"a/b\"") + "]", 400,
         "event 0: \"event_id\" \"a/b\" is not part[:part]... of allowed characters"},
        {"currency not a code",
         "[" + event("business", replaced(business, "\"USD\"", "\"\"")) + "]", 400,
         "event 0: \"currency\" \"\" is not an ISO 4217 code"},
        {"business id of one part",
         "[" + event("business", replaced(business, "Bundle:coins_1", "coins")) + "]", 400,
         "event 0: \"event_id\" \"coins\" is not \"item type:item id\""},
        {"receipt info without receipt",
         "[" + event("business", business + ",\"receipt_info\":{\"store\":\"google_play\"}") + "]",
         400, "event 0: \"receipt_info\" has no receipt"},
        {"session end without length", "[" + event("session_end") + "]", 400,
         "event 0: \"length\" is missing"},
        {"time as text",
         "[" +
             std::string(event("user"))
                 .replace(event("user").find("1766491200"), 10, "\"1766491200\"") +
             "]",
         400, "event 0: \"client_ts\" is not an integer"},
        {"not a list", "{}", 400, "events body is not a JSON list"},
        {"not JSON", "[{", 400, "body is not valid JSON"},
    };
    for (const auto& testCase : cases) {
        const auto answer = post("events", testCase.body);
        EXPECT_EQ(answer.responseCode, testCase.status) << testCase.name;
        // Read right after the post, while this case's request is still the newest. Only the first
        // problem is compared, so further ones may follow it.
        const auto problems = lastProblems();
        ASSERT_FALSE(problems.empty()) << testCase.name;
        EXPECT_EQ(problems[0], testCase.problem) << testCase.name;
    }
    EXPECT_TRUE(m_collector.collectedEvents().empty());
}

TEST_F(AnalyticsCollectorTest, WrongSignatureGzipAndOversizedBodiesAreRefused) {
    const std::string body = "[" + event("user") + "]";
    // The body itself is valid, so the wrong secret alone must cause the 401.
    EXPECT_EQ(post("events", body, {}, sign(body, "other secret")).responseCode, 401);
    EXPECT_FALSE(m_collector.requests().back().signatureValid);
    // The body is neither compressed nor faulty and its signature is right; the header by itself
    // leads to the refusal.
    EXPECT_EQ(post("events", body, {"Content-Encoding: gzip"}).responseCode, 400);
    // One byte over 1 MiB, 1048577 in all. The signature is valid, so the size decides, and the
    // answer is 413 rather than the 400 given for bad JSON.
    EXPECT_EQ(post("events", std::string(1024 * 1024 + 1, ' ')).responseCode, 413);
    EXPECT_TRUE(m_collector.collectedEvents().empty());
}

TEST_F(AnalyticsCollectorTest, QueuedFailuresAndDelaysComeFirst) {
    const std::string body = "[" + event("user") + "]";
    // Queued answers are used up in order, one for each events request: first the 503, then the
    // 200 held back for 300 ms. The third post finds the queue empty and gets the normal answer.
    m_collector.queueEventsAnswer({503, "", std::chrono::milliseconds(0), false});
    m_collector.queueEventsAnswer({200, "", std::chrono::milliseconds(300), false});
    EXPECT_EQ(post("events", body).responseCode, 503);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(post("events", body).responseCode, 200);
    // Only a lower bound is checked, since the round trip and the polling in post add time of
    // their own.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
    EXPECT_EQ(post("events", body).responseCode, 200);
    EXPECT_EQ(m_collector.collectedEvents().size(), 2u) << "a failed request collects nothing";
}

}  // namespace
