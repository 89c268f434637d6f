/*
 * Follows a placement from the call to show through the ordered entries to done, with the rate
 * prompt as the only entry that can hold it. No ad host is started, so ad entries are passed over
 * and most walks end inside the call. The prompts and their close callbacks are collected by the
 * fixture, and a test ends a prompt by hand to let the walk go on. The later tests cover where the
 * configuration comes from: the cache if it has a usable row, otherwise the packaged defaults,
 * with backend answers stored for the next start.
 */
#include <filesystem>

#include "game/modules/placement/PlacementConfig.h"
#include "tests/modules/placement/PlacementTestFixture.h"

namespace {

// The walk over the order with the rate task and the ads task without any ad ready.
class PlacementWalkTest : public PlacementTest {
protected:
    // Acts as a new run of the game. The old handler is destroyed first so that the next one reads
    // the cache files again, which lets a test call start twice to see what was stored.
    void start(bool skipAds = false) {
        startRateModule();
        PlacementHandler::destroyInstance();
        PlacementHandler::initializePlacement(skipAds);
        PlacementHandler::seedRandom(20261223);
    }
};

TEST_F(PlacementWalkTest, UnconfiguredNameIsOverAtOnce) {
    start();
    const auto done = show("onPause");
    EXPECT_EQ(*done, 1);
    EXPECT_FALSE(PlacementHandler::isPlacementRunning());
    // No walk was begun, so the index has not moved to a first entry.
    EXPECT_EQ(placements().getCurrentOrderIndex(), -1);
    EXPECT_TRUE(m_prompts.empty());
}

TEST_F(PlacementWalkTest, RatePromptHoldsThePlacementUntilItCloses) {
    cachePlacements({placementRow("OnBigWin", {"Rate"}, 0)});
    cacheOrder({{"VideoAd", 1}, {"Ad", 2}, {"Rate", 3}, {"Share", 4}});
    start();
    auto parent = engine::Node::create();
    const auto done = show("OnBigWin", parent.get());
    ASSERT_EQ(m_prompts.size(), 1u) << logText();
    EXPECT_EQ(m_promptParents[0], parent.get());
    EXPECT_TRUE(PlacementHandler::isPlacementRunning());
    // VideoAd and Ad are passed over but still count as positions, so Rate is at 2.
    EXPECT_EQ(placements().getCurrentOrderIndex(), 2);
    EXPECT_EQ(*done, 0);

    // The player says no, then sends feedback: the placement ends with the prompt.
    m_prompts[0]->no();
    // A "no" only moves the prompt to its feedback step; the close callback has not run yet.
    EXPECT_EQ(*done, 0);
    m_prompts[0]->confirm();
    EXPECT_EQ(*done, 1);
    EXPECT_FALSE(PlacementHandler::isPlacementRunning());
}

TEST_F(PlacementWalkTest, NoPromptDueMeansTheRateEntryIsOverAtOnce) {
    cachePlacements({placementRow("OnBigWin", {"Rate"}, 0)});
    cacheOrder({{"Rate", 1}});
    start();
    // The flag says the prompt has had its turn in this run. It is set after start, which makes
    // the prompt due again.
    RateUtils::isRatePopupScheduled = true;
    const auto done = show("OnBigWin");
    EXPECT_EQ(*done, 1);
    EXPECT_TRUE(m_prompts.empty());
}

TEST_F(PlacementWalkTest, KindsWithoutATaskArePassedOver) {
    // Rate is last in the order but not in this list, so an empty prompt list shows that the walk
    // checks what the placement allows.
    cachePlacements({placementRow("onLoad", {"ICP", "Share", "FreeSpins", "EmailCollection"}, 0)});
    cacheOrder({{"ICP", 1}, {"Share", 2}, {"FreeSpins", 3}, {"EmailCollection", 4}, {"Rate", 5}});
    start();
    const auto done = show("onLoad");
    EXPECT_EQ(*done, 1);
    EXPECT_TRUE(m_prompts.empty()) << "the placement does not allow the rate prompt";
}

TEST_F(PlacementWalkTest, SkipAdsLeavesOnlyTheRatePrompt) {
    cachePlacements({placementRow("onLoad", {"VideoAd", "Ad", "Rate"}, 0)});
    cacheOrder({{"VideoAd", 1}, {"Ad", 2}, {"Rate", 3}});
    start(true);
    EXPECT_TRUE(PlacementHandler::isSkipAds());
    const auto done = show("onLoad");
    ASSERT_EQ(m_prompts.size(), 1u);
    // Skipped ad entries are stepped over and not taken out of the order, so Rate keeps index 2.
    EXPECT_EQ(placements().getCurrentOrderIndex(), 2);
    m_prompts[0]->close();
    EXPECT_EQ(*done, 1);
}

TEST_F(PlacementWalkTest, ProbabilityHundredNeverOffersExceptOnExitAndZeroAlwaysDoes) {
    cachePlacements({placementRow("OnBigWin", {"Rate"}, 100), placementRow("onExit", {"Rate"}, 100),
                     placementRow("OnLevelUp", {"Rate"}, 0)});
    cacheOrder({{"Rate", 1}});
    start();
    for (int i = 0; i < 200; ++i) {
        // Without this a missing prompt could be put down to the once per run rule instead of the
        // probability.
        rearmRatePrompt();
        const auto done = show("OnBigWin");
        ASSERT_EQ(*done, 1);
    }
    EXPECT_TRUE(m_prompts.empty());

    for (const char* name : {"onExit", "OnLevelUp"}) {
        for (int i = 0; i < 50; ++i) {
            rearmRatePrompt();
            const std::size_t before = m_prompts.size();
            const auto done = show(name);
            // Stops at once on failure, because the next line would otherwise close an older
            // prompt or read from an empty list.
            ASSERT_EQ(m_prompts.size(), before + 1) << name << " run " << i;
            m_prompts.back()->close();
            ASSERT_EQ(*done, 1);
        }
    }
}

TEST_F(PlacementWalkTest, SecondPlacementWhileOneRunsIsAnsweredAndTheFirstCallerStillIs) {
    cachePlacements(
        {placementRow("OnBigWin", {"Rate"}, 0), placementRow("OnLevelUp", {"Rate"}, 0)});
    cacheOrder({{"Rate", 1}});
    start();
    const auto first = show("OnBigWin");
    ASSERT_EQ(m_prompts.size(), 1u);
    // Makes the prompt due again, so that only the running placement can be the reason why no
    // second prompt appears.
    rearmRatePrompt();
    const auto second = show("OnLevelUp");
    EXPECT_EQ(*second, 1) << "answered at once";
    EXPECT_EQ(m_prompts.size(), 1u) << "nothing offered over the running placement";
    EXPECT_EQ(*first, 0);
    EXPECT_TRUE(PlacementHandler::isPlacementRunning());
    // The refusal is logged with both names, the one asked for and the one running.
    EXPECT_TRUE(logHas("\"OnLevelUp\" while \"OnBigWin\" is running")) << logText();

    m_prompts[0]->close();
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(*second, 1);
    EXPECT_FALSE(PlacementHandler::isPlacementRunning());
}

TEST_F(PlacementWalkTest, TaskAnsweringTwiceAdvancesTheWalkOnce) {
    cachePlacements({placementRow("OnBigWin", {"Rate"}, 0)});
    cacheOrder({{"Rate", 1}});
    start();
    const auto first = show("OnBigWin");
    ASSERT_EQ(m_promptCloses.size(), 1u);
    // The stored callbacks are called directly, past the prompt flow, to imitate a task that
    // answers more than once.
    m_promptCloses[0](RATE_POPUP_CLOSED, 0);
    m_promptCloses[0](RATE_POPUP_CLOSED, 0);
    EXPECT_EQ(*first, 1);

    // A late answer of the first prompt must not end the next placement's prompt.
    rearmRatePrompt();
    const auto second = show("OnBigWin");
    ASSERT_EQ(m_promptCloses.size(), 2u);
    // The handler has to know which step an answer belongs to; checking only that some placement
    // is running would let this old callback end the second one.
    m_promptCloses[0](RATE_POPUP_CLOSED, 0);
    EXPECT_EQ(*second, 0);
    EXPECT_TRUE(PlacementHandler::isPlacementRunning());
    // A different result with a reward ends the placement just as a plain close does.
    m_promptCloses[1](RATE_POPUP_REVIEWED_FOR_REWARD, 100000);
    EXPECT_EQ(*second, 1);
    EXPECT_EQ(*first, 1);
}

TEST_F(PlacementWalkTest, DoneMayStartTheNextPlacement) {
    cachePlacements(
        {placementRow("OnBigWin", {"Rate"}, 0), placementRow("OnLevelUp", {"Rate"}, 0)});
    cacheOrder({{"Rate", 1}});
    start();
    std::shared_ptr<int> next;
    // Runs inside the close of the first prompt. The handler must have cleared its running state
    // before it calls done, or this second placement would be refused as one asked for during
    // another.
    PlacementHandler::showPlacementAt("OnBigWin", nullptr, [&] {
        rearmRatePrompt();
        next = show("OnLevelUp");
    });
    ASSERT_EQ(m_prompts.size(), 1u);
    m_prompts[0]->close();
    // Still empty if done never ran, and the checks below read through it.
    ASSERT_TRUE(next);
    ASSERT_EQ(m_prompts.size(), 2u) << "the second placement runs";
    EXPECT_EQ(*next, 0);
    m_prompts[1]->close();
    EXPECT_EQ(*next, 1);
}

TEST_F(PlacementWalkTest, PackagedDefaultsWithoutACache) {
    start();
    const auto& configured = placements().getPlacements();
    // The writable folder has no cache yet, so these are the packaged rows.
    EXPECT_EQ(configured.size(), 4u);
    EXPECT_TRUE(configured.at("onExit")->getAdFlag());
    EXPECT_FALSE(configured.at("onLoad")->getIcpFlag()) << "\"ios\" only";
    ASSERT_FALSE(placements().getOrder().empty());
    EXPECT_EQ(placements().getOrder().front()->getPlacementName(), "VideoAd");
    EXPECT_TRUE(logHas("No backend client")) << "no backend here: " << logText();
}

TEST_F(PlacementWalkTest, BrokenCachedFileKeepsThePackagedDefaultsAndSaysSoOnce) {
    // Cut off in the middle of a key, like a file whose writing was interrupted.
    writeFile(m_folder / PlacementHandler::PLACEMENTS_CACHE, "<plist><dict><key>results");
    start();
    EXPECT_EQ(placements().getPlacements().size(), 4u);
    EXPECT_EQ(placements().getPlacements().count("OnLevelUp"), 1u);
    // Counts the log lines that name the file, since a message repeated by several steps of
    // reading would also satisfy a plain search.
    int lines = 0;
    for (const auto& line : m_log) {
        lines += line.find("PlacementConfig.plist") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1) << logText();
    EXPECT_TRUE(logHas((m_folder / PlacementHandler::PLACEMENTS_CACHE).string())) << logText();
}

TEST_F(PlacementWalkTest, CachedRowWithABadValueIsLeftOutNamingFileKeyAndValue) {
    engine::Value broken = placementRow("OnBigWin", {"Rate"}, 0);
    broken.asValueMap()["Probability"] = engine::Value("often");
    cachePlacements({placementRow("onLoad", {"Ad"}, 30), broken});
    start();
    EXPECT_EQ(placements().getPlacements().count("onLoad"), 1u);
    // OnBigWin is in the packaged defaults too, so its absence shows that one usable cached row is
    // enough to keep the defaults out; they do not fill gaps.
    EXPECT_EQ(placements().getPlacements().count("OnBigWin"), 0u);
    const std::string path = (m_folder / PlacementHandler::PLACEMENTS_CACHE).string();
    EXPECT_TRUE(logHas(path + ": results[1].Probability: expected a whole number 0 to 100, "
                              "found string \"often\""))
        << logText();
}

TEST_F(PlacementWalkTest, CacheWithoutAnyUsableRowFallsBackToThePackagedDefaults) {
    // One list is empty, the other has a well-formed row with a kind the order does not know. Both
    // count as no usable row.
    const std::vector<engine::ValueVector> useless{
        {}, {row({{"Placement", engine::Value("Popup")}, {"all", engine::Value(1)}})}};
    for (const auto& rows : useless) {
        // Cleared so that the message checked below comes from this turn.
        m_log.clear();
        writeConfiguration(m_folder / PlacementHandler::ORDER_CACHE, rows);
        start();
        // The full packaged order, and not an empty one that would make each placement end without
        // offering anything.
        EXPECT_EQ(placements().getOrder().size(), 7u);
        EXPECT_TRUE(logHas("no usable row; using the packaged default")) << logText();
    }
}

TEST_F(PlacementWalkTest, BackendAnswerIsCachedForTheNextStartOnly) {
    start();
    const engine::ValueMap answer{
        {"results", engine::Value(engine::ValueVector{placementRow("onWelcome", {"Rate"}, 0)})}};
    // Hands over the answer as if the backend had replied, since there is no backend client in
    // these tests.
    placements().parseDataRetrievedSuccess(PlacementHandler::PLACEMENTS_CLASS,
                                           engine::Value(answer));
    ASSERT_TRUE(std::filesystem::exists(m_folder / PlacementHandler::PLACEMENTS_CACHE));
    // The running configuration stays as it was read at the start, so an answer arriving late
    // cannot change a walk under way.
    EXPECT_EQ(placements().getPlacements().count("onWelcome"), 0u) << "not in this run";

    start();
    // The cached answer replaces the packaged defaults as a whole: one placement now instead of
    // four.
    EXPECT_EQ(placements().getPlacements().size(), 1u);
    EXPECT_EQ(placements().getPlacements().count("onWelcome"), 1u);
    const auto done = show("onWelcome");
    // The stored row also works in a walk: its probability of 0 lets the rate prompt through.
    EXPECT_EQ(m_prompts.size(), 1u);
}

TEST_F(PlacementWalkTest, BackendAnswerWithoutUsableRowsLeavesTheCacheAlone) {
    cachePlacements({placementRow("onLoad", {"Rate"}, 20)});
    start();
    const auto cached = m_folder / PlacementHandler::PLACEMENTS_CACHE;
    // The write time shows whether the file was touched at all; comparing the content alone would
    // miss a rewrite with the same rows.
    const auto before = std::filesystem::last_write_time(cached);
    // An empty list, an error instead of results, a row that is not a dictionary and an answer
    // that is no dictionary at all.
    const std::vector<engine::Value> answers{
        engine::Value(engine::ValueMap{{"results", engine::Value(engine::ValueVector{})}}),
        engine::Value(engine::ValueMap{{"error", engine::Value("unauthorized")}}),
        engine::Value(engine::ValueMap{
            {"results", engine::Value(engine::ValueVector{engine::Value("onLoad")})}}),
        engine::Value("results"),
    };
    for (const auto& answer : answers) {
        m_log.clear();
        placements().parseDataRetrievedSuccess(PlacementHandler::PLACEMENTS_CLASS, answer);
        EXPECT_TRUE(
            logHas("backend class Placements: no usable row; the cached configuration "
                   "stays"))
            << logText();
    }
    // A failed request comes as a text with the error and the class it was for. It is logged and,
    // like the answers above, leaves the cache as it is.
    placements().parseDataRetrievedFailed("{\"error\":\"timeout\", \"tag\":\"PlacementOrder\"}");
    EXPECT_TRUE(logHas("timeout")) << logText();
    EXPECT_EQ(std::filesystem::last_write_time(cached), before);
    // A new start reads the old cache again, and the 20 shows it is that row, not a packaged one.
    start();
    EXPECT_EQ(placements().getPlacements().at("onLoad")->getProbability(), 20);
}

}  // namespace
