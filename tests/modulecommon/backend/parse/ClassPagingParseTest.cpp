// A whole-class read against the real Parse server gets every row, however many: the server
// itself stops at 100 rows a request unless asked for more.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/network/HttpClient.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/iParseHandler.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

class Recorder : public iParseHandler {
public:
    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override {
        this->tag = tag;
        answer = data;
        ++answers;
    }
    void parseDataRetrievedFailed(const std::string& error) override {
        failure = error;
        ++answers;
    }

    int answers = 0;
    std::string tag;
    engine::Value answer;
    std::string failure;
};

// Pages of 100 rows, the server's own default, so a read that stopped after one request
// would miss rows; the last page is a short one.
constexpr int PAGE_SIZE = 100;
constexpr int ROW_COUNT = 2 * PAGE_SIZE + 37;
const char* const PROBE_CLASS = "PagingProbe";

TEST(ClassPagingParseTest, EveryRowOfALargeClassArrivesInOneAnswer) {
    std::string error;
    auto server = test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
    ASSERT_TRUE(server) << error;
    ASSERT_TRUE(test_support::replaceClassRows(*server, PROBE_CLASS, {}, &error)) << error;
    for (int n = 0; n < ROW_COUNT; ++n) {
        const auto created = test_support::masterKeyRequest(*server, engine::HttpMethod::Post,
                                                            std::string("classes/") + PROBE_CLASS,
                                                            R"({"n":)" + std::to_string(n) + "}");
        ASSERT_TRUE(created.succeeded) << created.error << " " << created.body;
    }

    engine::MainThreadQueue queue;
    engine::HttpClient client{queue};
    ParseHandler::setHttpClient(&client);
    ParseHandler::setRestRoot(server->restRoot);
    ParseHandler::initialize(server->appId, server->restApiKey);
    ParseHandler::setClassPageSize(PAGE_SIZE);
    Recorder recorder;
    ParseHandler::getParseClassData(PROBE_CLASS, &recorder);
    ASSERT_TRUE(test_support::drainUntil(queue, [&] { return recorder.answers > 0; }))
        << "no answer from the backend";
    // Exactly one answer, and nothing left in flight.
    EXPECT_TRUE(
        test_support::drainUntil(queue, [] { return ParseHandler::getRequestsInFlight() == 0; }));
    EXPECT_EQ(recorder.answers, 1);
    ASSERT_TRUE(recorder.failure.empty()) << recorder.failure;
    EXPECT_EQ(recorder.tag, PROBE_CLASS);
    std::set<int> seen;
    for (const auto& row : recorder.answer.asValueMap().at("results").asValueVector()) {
        seen.insert(row.asValueMap().at("n").asInt());
    }
    EXPECT_EQ(static_cast<int>(seen.size()), ROW_COUNT);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), ROW_COUNT - 1);
    ParseHandler::destroyInstance();

    // Leave the class empty for whoever reads it next.
    EXPECT_TRUE(test_support::replaceClassRows(*server, PROBE_CLASS, {}, &error)) << error;
}

}  // namespace
