// The configuration classes of the local Parse server as the game reads them with its own keys:
// a started server answers every class with the rows the game ships as its defaults, so playing
// against it and playing offline behave alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/files/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/iParseHandler.h"
#include "tests/modulecommon/defaults/SeededClasses.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace defaults_test {
namespace {

// Both callbacks set answered, so a wait on it also ends when the server refuses, and an empty
// failure text is what marks success. A second answer would overwrite the first.
class Recorder : public iParseHandler {
public:
    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override {
        // The parameter hides the member of the same name, hence this->.
        this->tag = tag;
        answer = data;
        answered = true;
    }
    void parseDataRetrievedFailed(const std::string& error) override {
        failure = error;
        answered = true;
    }

    bool answered = false;
    std::string tag;
    engine::Value answer;
    std::string failure;
};

// Rows without the server's own bookkeeping, in a fixed order (the server keeps none).
std::vector<std::string> comparable(const engine::ValueVector& rows) {
    std::vector<std::string> described;
    for (const auto& row : rows) {
        // A copy, because the row is const and the erasing must not reach the caller's data.
        engine::ValueMap fields = row.asValueMap();
        for (const char* own : {"objectId", "createdAt", "updatedAt", "ACL"}) {
            fields.erase(own);
        }
        described.push_back(engine::Value(fields).describe());
    }
    // Sorting makes the comparison independent of row order but keeps duplicates, so {A, B} equals
    // {B, A} while {A, A, B} does not.
    std::sort(described.begin(), described.end());
    return described;
}

// The queue is declared before the client because the client is built on it; members are destroyed
// in reverse, so the client goes first.
class SeededClassesParseTest : public ::testing::TestWithParam<SeededClass> {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        ASSERT_TRUE(settings) << error;
        ParseHandler::setHttpClient(&m_client);
        ParseHandler::setRestRoot(settings->restRoot);
        ParseHandler::initialize(settings->appId, settings->restApiKey);
    }

    // Runs before the fixture's members are destroyed, so the handler is gone by the time the
    // client it was pointed at ends.
    void TearDown() override { ParseHandler::destroyInstance(); }

    engine::MainThreadQueue m_queue;
    engine::HttpClient m_client{m_queue};
};

TEST_P(SeededClassesParseTest, AnswersWithThePackagedRows) {
    Recorder recorder;
    ParseHandler::getParseClassData(GetParam().className, &recorder);
    // Answers arrive through the queue, so nothing reaches the recorder until this thread drains
    // it.
    ASSERT_TRUE(test_support::drainUntil(m_queue, [&] { return recorder.answered; }))
        << "no answer from the backend";
    // Checked before the data: after a failure the answer is still a default value, and reading it
    // as a map would hide the real cause.
    ASSERT_TRUE(recorder.failure.empty()) << recorder.failure;
    EXPECT_EQ(recorder.tag, GetParam().className);
    const auto& answer = recorder.answer.asValueMap();
    ASSERT_TRUE(answer.count("results")) << recorder.answer.describe();

    std::string error;
    const auto packaged = engine::FileUtils::getInstance().getValueMapFromFile(
        (std::filesystem::path(SLOTS_SOURCE_DIR) / GetParam().packaged).string(), &error);
    ASSERT_TRUE(packaged) << error;
    // Both sides go through comparable(), so they are described and ordered by the same rules. A
    // packaged row that held an objectId would lose it here as well.
    EXPECT_EQ(comparable(answer.at("results").asValueVector()),
              comparable(packaged->at("results").asValueVector()));
}

INSTANTIATE_TEST_SUITE_P(ConfigurationClasses, SeededClassesParseTest,
                         ::testing::ValuesIn(seededClasses()),
                         [](const ::testing::TestParamInfo<SeededClass>& info) {
                             return info.param.className;
                         });

}  // namespace
}  // namespace defaults_test
