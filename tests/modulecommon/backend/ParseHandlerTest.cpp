/*
 * Sends ParseHandler's requests to a local HTTP server and checks both what the server received
 * and what the handler was told. A test sets a route, makes a request with a tag, and drains the
 * queue until the recording handler has its answers. Successes arrive as a tag with a parsed
 * value, failures as one JSON text holding the error and the tag. The HTTP client, the REST root
 * and the keys are set on ParseHandler as shared state, so the fixture sets them before each test
 * and destroys the instance afterwards.
 */
#include "game/modulecommon/ParseHandler.h"

#include <gtest/gtest.h>

#include "engine/threading/MainThreadQueue.h"
#include "game/modulecommon/ModuleLog.h"
#include "tests/modulecommon/backend/RecordingParseHandler.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

using test_support::HttpRoute;
using test_support::LoopbackHttpServer;

// Distinctive enough that searching the log lines for it cannot match by accident.
constexpr const char* REST_KEY = "rest-key-that-must-stay-secret";

// Connects ParseHandler to the local server and captures the module log, which several tests
// search for the key.
class ParseHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(m_server.isRunning());
        m_previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { m_logLines.push_back(line); });
        ParseHandler::setHttpClient(&m_client);
        ParseHandler::setRestRoot(m_server.url("/1"));
        ParseHandler::initialize("app-id", REST_KEY);
    }
    void TearDown() override {
        ParseHandler::destroyInstance();
        modulecommon::setModuleLogSink(m_previousSink);
    }

    // The count is the total since the handler was made, not the number of further answers: the
    // second request of a test waits for 2. A failed ASSERT leaves only this helper, and the test
    // itself goes on.
    void waitForAnswers(const RecordingParseHandler& handler, std::size_t count) {
        ASSERT_TRUE(test_support::drainUntil(m_queue, [&] { return handler.answers() >= count; }))
            << "only " << handler.answers() << " of " << count << " answers arrived";
    }

    LoopbackHttpServer m_server;
    engine::MainThreadQueue m_queue;
    engine::HttpClient m_client{
        m_queue, engine::HttpClientSettings{std::chrono::seconds(5), std::chrono::seconds(5)}};
    std::vector<std::string> m_logLines;
    modulecommon::ModuleLogSink m_previousSink;
};

TEST_F(ParseHandlerTest, ClassReadCarriesTheHeadersInOrderAndAnswersWithTheClassNameAsTag) {
    m_server.setRoute("/1/classes/Levels", HttpRoute{200, R"({"results":[{"level":3,"x":null}]})"});
    RecordingParseHandler handler;
    // The class name is also the tag, so the answer below is found under "Levels".
    ParseHandler::getParseClassData("Levels", &handler);
    waitForAnswers(handler, 1);

    ASSERT_EQ(handler.successes.size(), 1u);
    EXPECT_EQ(handler.successes[0].first, "Levels");
    const auto& row = handler.successes[0].second.asValueMap().at("results").asValueVector()[0];
    EXPECT_EQ(row.asValueMap().at("level"), engine::Value(3));
    // A JSON null reaches the modules as an empty text.
    EXPECT_EQ(row.asValueMap().at("x"), engine::Value(std::string()));

    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // A class read adds the row limit to the address by itself; the caller passes just the class
    // name.
    EXPECT_EQ(requests[0].target, "/1/classes/Levels?limit=1000");
    // Header names are looked up in lower case, whatever the case in which they were sent.
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(requests[0].headers.at("x-parse-application-id"), "app-id");
    EXPECT_EQ(requests[0].headers.at("x-parse-rest-api-key"), REST_KEY);
}

TEST_F(ParseHandlerTest, PostAndPutSendTheirBodyGetAndDeleteSendNone) {
    m_server.setRoute("/1/classes/Leaderboard", HttpRoute{201, R"({"objectId":"a"})"});
    m_server.setRoute("/1/classes/Leaderboard/a", HttpRoute{200, R"({})"});
    RecordingParseHandler handler;
    ParseHandler::performPostRequest("classes/Leaderboard", R"({"coins":5})", "post", &handler);
    // Each answer is awaited before the next request, so the server sees them in a fixed order and
    // they can be checked by index.
    waitForAnswers(handler, 1);
    ParseHandler::performPutRequest("classes/Leaderboard/a", R"({"coins":6})", "put", &handler);
    waitForAnswers(handler, 2);
    ParseHandler::performDeleteRequest("classes/Leaderboard/a", "delete", &handler);
    waitForAnswers(handler, 3);

    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, R"({"coins":5})");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].body, R"({"coins":6})");
    EXPECT_EQ(requests[2].method, "DELETE");
    EXPECT_EQ(requests[2].body, "");
    EXPECT_EQ(handler.successes.size(), 3u);
}

// One broken answer and the words its failure has to contain.
struct BadAnswerCase {
    const char* name;
    HttpRoute route;
    const char* expectedError;  // a part of the failure's "error"
};

// The fixture is already a Test, so the parameter comes through WithParamInterface; TestWithParam
// would add a second Test base.
class ParseHandlerBadAnswerTest : public ParseHandlerTest,
                                  public ::testing::WithParamInterface<BadAnswerCase> {};

TEST_P(ParseHandlerBadAnswerTest, ReachesTheHandlerAsOneFailureNamingTheTag) {
    m_server.setRoute("/1/classes/Ads", GetParam().route);
    RecordingParseHandler handler;
    ParseHandler::getParseClassData("Ads", &handler);
    waitForAnswers(handler, 1);

    EXPECT_TRUE(handler.successes.empty());
    ASSERT_EQ(handler.failures.size(), 1u);
    // The tag is read back out of the failure text, which is the only thing a handler receives on
    // failure.
    EXPECT_EQ(ParseHandler::tagOfFailure(handler.failures[0]), "Ads");
    EXPECT_NE(handler.failures[0].find(GetParam().expectedError), std::string::npos)
        << handler.failures[0];
    // A failed request must leave the count too, or code that waits for zero would never finish.
    EXPECT_EQ(ParseHandler::getRequestsInFlight(), 0u);
    for (const auto& line : m_logLines) {
        EXPECT_EQ(line.find(REST_KEY), std::string::npos) << line;
    }
}

// A bad status prefers the backend's own message and falls back to the status number when the body
// is not JSON. The search runs on the raw failure text, where quotes are escaped, so the expected
// part is written as \"query\" with its backslashes. For a cut or absent answer the transport's
// wording may vary, so only the method name is expected. The last argument names the tests, and
// GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Answers, ParseHandlerBadAnswerTest,
    ::testing::Values(
        BadAnswerCase{"EmptyBody", HttpRoute{200, ""}, "Empty response"},
        BadAnswerCase{"NotJson", HttpRoute{200, "<html>proxy error</html>"}, "Invalid JSON"},
        BadAnswerCase{"ErrorStatusWithBackendMessage",
                      HttpRoute{400, R"({"code":102,"error":"Invalid \"query\""})"},
                      "Invalid \\\"query\\\""},
        BadAnswerCase{"NotFound", HttpRoute{404, "nothing here"}, "404"},
        BadAnswerCase{"TruncatedBody",
                      HttpRoute{200,
                                R"({"results":[1,2,3,4,5,6,7,8]})",
                                {},
                                {},
                                HttpRoute::Behaviour::TruncateBody},
                      "GET"},
        BadAnswerCase{"ClosedWithoutAnswer",
                      HttpRoute{200, "", {}, {}, HttpRoute::Behaviour::CloseWithoutAnswer}, "GET"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParseHandlerTest, ANonJsonAnswerIsLoggedOnceWithoutAnyKey) {
    m_server.setRoute("/1/classes/Ads", HttpRoute{200, "not json"});
    RecordingParseHandler handler;
    ParseHandler::getParseClassData("Ads", &handler);
    waitForAnswers(handler, 1);
    // The status was 200, so the log line names the request's path to show which answer could not
    // be read.
    ASSERT_EQ(m_logLines.size(), 1u);
    EXPECT_NE(m_logLines[0].find("classes/Ads"), std::string::npos) << m_logLines[0];
    EXPECT_EQ(m_logLines[0].find(REST_KEY), std::string::npos);
}

TEST_F(ParseHandlerTest, FailureTextEscapesQuotesSoItStaysJson) {
    // Quotes and the line break are escaped when the text is built, and tagOfFailure undoes this:
    // the tag comes back with plain quotes.
    const std::string failure = ParseHandler::formatFailure("say \"hi\"\n", "tag \"x\"");
    EXPECT_EQ(failure, R"({"error":"say \"hi\"\n","tag":"tag \"x\""})");
    EXPECT_EQ(ParseHandler::tagOfFailure(failure), "tag \"x\"");
}

TEST_F(ParseHandlerTest, AnswersForAForgottenHandlerAreDropped) {
    // The delay of 200 ms leaves time to forget the handler before its answer arrives.
    m_server.setRoute("/1/classes/Ads",
                      HttpRoute{200, R"({"results":[]})", {}, std::chrono::milliseconds(200)});
    RecordingParseHandler handler;
    ParseHandler::getParseClassData("Ads", &handler);
    ParseHandler::forgetHandler(&handler);
    // The handler will get nothing to wait for, so the end of the request is seen from the number
    // in flight.
    ASSERT_TRUE(
        test_support::drainUntil(m_queue, [] { return ParseHandler::getRequestsInFlight() == 0; }));
    EXPECT_EQ(handler.answers(), 0u);
}

TEST_F(ParseHandlerTest, AStalledBackendEndsInAFailureWithinTheClientsTimeOut) {
    // Its limits of 1 second are far below the 10 seconds the route waits, so the client gives up
    // first.
    engine::HttpClient impatient(
        m_queue, engine::HttpClientSettings{std::chrono::seconds(1), std::chrono::seconds(1)});
    ParseHandler::setHttpClient(&impatient);
    m_server.setRoute("/1/classes/Ads",
                      HttpRoute{200, R"({"results":[]})", {}, std::chrono::seconds(10)});
    RecordingParseHandler handler;
    ParseHandler::getParseClassData("Ads", &handler);
    waitForAnswers(handler, 1);
    ASSERT_EQ(handler.failures.size(), 1u);
    EXPECT_EQ(ParseHandler::tagOfFailure(handler.failures[0]), "Ads");
    // The local client is destroyed when this test returns, so ParseHandler must not keep its
    // address.
    ParseHandler::setHttpClient(&m_client);
}

// No client and no queue exist here, so the failure has to come inside the call itself; the test
// checks it without waiting.
TEST(ParseHandlerWithoutBackend, AnswersAtOnceWithAFailure) {
    // Removes what an earlier test may have set up, so that the request really finds no backend.
    ParseHandler::destroyInstance();
    RecordingParseHandler handler;
    ParseHandler::getParseClassData("Ads", &handler);
    ASSERT_EQ(handler.failures.size(), 1u);
    EXPECT_EQ(ParseHandler::tagOfFailure(handler.failures[0]), "Ads");
    ParseHandler::destroyInstance();
}

}  // namespace
