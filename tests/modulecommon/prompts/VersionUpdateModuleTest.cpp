/*
 * Checks the update prompt from the backend's answer to the store page.
 * `parseDataRetrievedSuccess` takes an answer, caches it as a file, compares the configured
 * version with the application's "1.2" and reports through the callback. `showUpdateAlert` then
 * either presents an alert, whose end runs the done callback, or runs that callback directly when
 * there is nothing to update. A later start can work from the cached file alone.
 */
#include "game/modulecommon/VersionUpdateModule.h"

#include "tests/modulecommon/prompts/PromptTestFixture.h"

namespace {

struct VersionCase {
    const char* configured;
    const char* application;
    bool newer;
};

// The first component that differs decides, so 1.3 beats 1.2.9 without looking at the 9. Compared
// as text, "1.10" would come before "1.2"; as numbers 10 is greater than 2.
TEST(VersionUpdateCheckTest, ComponentsAreComparedAsNumbers) {
    const VersionCase cases[] = {
        {"1.10", "1.2", true},   {"1.2.3", "1.2.3", false}, {"1.3", "1.2.9", true},
        {"1.2", "1.3", false},   {"2.0", "1.99.99", true},  {"1.2", "1.2.5", false},
        {"1.2.1", "1.2", true},  // a missing application component counts as 0
        {"1.2.0", "1.2", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(VersionUpdateModule::isNewer(testCase.configured, testCase.application),
                  testCase.newer)
            << testCase.configured << " against " << testCase.application;
    }
}

class VersionUpdateTest : public PromptTest {
protected:
    // The presenter is static and captures locals of the test body by reference, so it has to be
    // dropped before another test can show an alert.
    void TearDown() override {
        VersionUpdateModule::setAlertPresenter(nullptr);
        VersionUpdateModule::destroyInstance();
        PromptTest::TearDown();
    }

    // The ios row comes first with a higher version, so a check that took the first row or the
    // highest version would show up as 9.9. The row's "StoreUrl" differs from the configured
    // "STORE_URL" to show which one gets opened.
    static engine::Value answer(const std::string& version, bool force) {
        engine::ValueMap map;
        map["results"] = engine::Value(
            engine::ValueVector{row({{"Platform", engine::Value("ios")},
                                     {"Version", engine::Value("9.9")},
                                     {"Force", engine::Value(false)}}),
                                row({{"Platform", engine::Value("android")},
                                     {"Version", engine::Value(version)},
                                     {"Force", engine::Value(force)},
                                     {"StoreUrl", engine::Value("https://not-used.example")}})});
        return engine::Value(map);
    }
};

TEST_F(VersionUpdateTest, BackendAnswerRunsTheCheckAndForcedAlertOpensTheStorePage) {
    // The argument enables forcing. An alert is forced only when this is true and the row's
    // "Force" is true as well.
    VersionUpdateModule::initialize(true);
    auto* module = VersionUpdateModule::getInstance();
    std::vector<bool> forces;
    module->setCallBack([&](bool force) { forces.push_back(force); });
    EXPECT_FALSE(module->isUpdateAlertAvailable());
    module->parseDataRetrievedSuccess("UpdateVersion", answer("1.10", true));
    EXPECT_TRUE(module->isUpdateAlertAvailable());
    // The callback runs during parsing and carries the forced state, once for this answer.
    EXPECT_EQ(forces, (std::vector<bool>{true}));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "UpdateVersion.plist"));

    std::vector<bool> shown;
    VersionUpdateModule::setAlertPresenter([&](engine::Node*, bool forced) {
        shown.push_back(forced);
        return true;
    });
    int done = 0;
    module->showUpdateAlert(nullptr, [&] { ++done; });
    EXPECT_EQ(shown, (std::vector<bool>{true}));
    // A presented alert holds the done callback back until the player acts, here by opening the
    // store.
    EXPECT_EQ(done, 0);
    module->openStore();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(m_opened, (std::vector<std::string>{"https://store.example/slots"}));
}

TEST_F(VersionUpdateTest, ForceIsIgnoredUnlessEnabledAndNoUpdateMeansDone) {
    VersionUpdateModule::initialize(false);
    auto* module = VersionUpdateModule::getInstance();
    // The row asks for force, but the module was initialized without it, so the alert is shown as
    // one that can be dismissed.
    module->parseDataRetrievedSuccess("UpdateVersion", answer("1.10", true));
    EXPECT_FALSE(module->isForced());
    std::vector<bool> shown;
    VersionUpdateModule::setAlertPresenter([&](engine::Node*, bool forced) {
        shown.push_back(forced);
        return true;
    });
    int done = 0;
    module->showUpdateAlert(nullptr, [&] { ++done; });
    module->dismiss();
    EXPECT_EQ(shown, (std::vector<bool>{false}));
    EXPECT_EQ(done, 1);

    // Version 1.2 equals the application's, so the alert from the earlier answer is withdrawn. The
    // next show runs the done callback at once: `done` goes from 1 to 2 while `shown` keeps its
    // single entry.
    module->parseDataRetrievedSuccess("UpdateVersion", answer("1.2", false));
    EXPECT_FALSE(module->isUpdateAlertAvailable());
    module->showUpdateAlert(nullptr, [&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(VersionUpdateTest, BrokenAnswerKeepsTheCachedConfiguration) {
    // `cacheClass` adds the "results" wrapper itself, so only the rows are taken out of the
    // answer.
    cacheClass("UpdateVersion.plist",
               answer("1.10", false).asValueMap().at("results").asValueVector());
    VersionUpdateModule::initialize(true);
    auto* module = VersionUpdateModule::getInstance();
    EXPECT_EQ(module->getConfiguredVersion(), "1.10");
    module->parseDataRetrievedSuccess("UpdateVersion", engine::Value("not a class"));
    EXPECT_EQ(module->getConfiguredVersion(), "1.10");
    // A new instance has nothing but the file to read, so this shows that the broken answer left
    // the file intact as well as the version in memory.
    VersionUpdateModule::destroyInstance();
    VersionUpdateModule::initialize(true);
    EXPECT_EQ(VersionUpdateModule::getInstance()->getConfiguredVersion(), "1.10");
}

}  // namespace
