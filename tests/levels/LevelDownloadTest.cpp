// Level content and button downloads from a real HTTP server on 127.0.0.1 serving archives
// made with `zip`.
#include <optional>

#include "engine/network/HttpClient.h"
#include "engine/threading/MainThreadQueue.h"
#include "tests/levels/LevelTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ZipWriter.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace level_tests {
namespace {

using test_support::HttpRoute;

// Connects the handler to a real HTTP client and a local server. Results that need a request reach
// the test through m_queue, so a test has to drain the queue before it can see them; results that
// need none arrive during the call itself.
class LevelDownloadTest : public LevelFixture {
protected:
    void SetUp() override {
        // Checked before the base set-up, since the catalogue addresses built later need a running
        // server. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(m_server.isRunning());
        LevelFixture::SetUp();
    }
    void wireTransport() override {
        LevelConfigHandler::setHttpClient(&m_client);
        // 1.5 seconds is far below the 8 second delay of the stalled reply, and leaves room within
        // the 15 seconds openLevel3 waits.
        LevelConfigHandler::setDownloadTimeout(std::chrono::milliseconds(1500));
    }

    // Level 3 at `bundleVersion`, its parts and button on the loopback server.
    void catalogueWithLevel3(int bundleVersion,
                             const std::string& updatedAt = "2026-12-01T00:00:00Z") {
        // The addresses are spliced in at run time because they come from the running server.
        // UnlockStars is 2, so the 5 stars of openLevel3 open the level and 1 star leaves it
        // locked.
        loadCatalogue(
            R"({"results":[{"level":3,"platform":"all","UnlockStars":2,"bundle_version":)" +
            std::to_string(bundleVersion) + R"(,"updatedAt":")" + updatedAt + R"(",
            "LevelBundle_HD":{"url":")" +
            m_server.url("/gfx.zip") + R"("},
            "LevelBundle_Common":{"url":")" +
            m_server.url("/common.zip") + R"("},
            "sfx_android":{"url":")" +
            m_server.url("/sfx.zip") + R"("},
            "LevelButton_HD":{"url":")" +
            m_server.url("/button.png") + R"("}}]})");
    }

    // Puts the version text into the content of each packed file, so reading a file back tells
    // which bundle it came from.
    void serveGoodBundle(const std::string& version) {
        m_server.setRoute("/gfx.zip",
                          HttpRoute{200, zipOf(m_root / "work", {{"reel.png", "png " + version}})});
        m_server.setRoute(
            "/common.zip",
            HttpRoute{200, zipOf(m_root / "work", {{"LevelConfig.json", "config " + version},
                                                   {"GridLayer.csb", "grid " + version}})});
        m_server.setRoute("/sfx.zip",
                          HttpRoute{200, zipOf(m_root / "work", {{"spin.ogg", "ogg " + version}})});
    }

    // What the last callback of openAndStartLevel reported. downloaded means that a download was
    // attempted, not that it worked: a failed one gives success false and downloaded true, current
    // content gives the reverse.
    struct Ready {
        int level;
        bool success;
        bool downloaded;
    };

    // Opens level 3 with 5 stars and drains the queue until the final callback has run, or gives
    // up after 15 seconds and returns an empty optional, which callers check with ASSERT_TRUE. The
    // callbacks write to a local variable, so the result has to arrive before this returns. The
    // check inside is an EXPECT because fatal assertions need a function returning void.
    std::optional<Ready> openLevel3(std::optional<bool>* downloadNeeded = nullptr) {
        std::optional<Ready> ready;
        LevelConfigHandler::openAndStartLevel(
            3, 5, [](int, bool) { ADD_FAILURE() << "level 3 is unlocked at 5 stars"; },
            [downloadNeeded](int, bool needed) {
                if (downloadNeeded) {
                    *downloadNeeded = needed;
                }
            },
            [&ready](int level, bool success, bool downloaded) {
                ready = Ready{level, success, downloaded};
            });
        EXPECT_TRUE(test_support::drainUntil(
            m_queue, [&] { return ready.has_value(); }, std::chrono::seconds(15)))
            << "the download never reported";
        return ready;
    }

    test_support::LoopbackHttpServer m_server;
    // Must stay declared before m_client, which is constructed with it. Destruction runs in
    // reverse, so the client goes before the queue and the server.
    engine::MainThreadQueue m_queue;
    engine::HttpClient m_client{
        m_queue, engine::HttpClientSettings{std::chrono::seconds(2), std::chrono::seconds(2)}};
};

TEST_F(LevelDownloadTest, OpeningANeverDownloadedLevelFetchesAndUnpacksItsThreeParts) {
    catalogueWithLevel3(2);
    serveGoodBundle("v2");
    std::optional<bool> needed;
    const auto ready = openLevel3(&needed);
    ASSERT_TRUE(ready);
    EXPECT_EQ(needed, true);
    EXPECT_TRUE(ready->success);
    EXPECT_TRUE(ready->downloaded);
    // The common archive unpacks into the level folder itself, the graphics into gfx/HD and the
    // sounds into sfx.
    EXPECT_EQ(readText(levelFolder(3) / "LevelConfig.json"), "config v2");
    EXPECT_EQ(readText(levelFolder(3) / "GridLayer.csb"), "grid v2");
    EXPECT_EQ(readText(levelFolder(3) / "gfx/HD/reel.png"), "png v2");
    EXPECT_EQ(readText(levelFolder(3) / "sfx/spin.ogg"), "ogg v2");
    // The stored number is the catalogue's bundle_version. The default of -1 would show that
    // nothing had been written.
    EXPECT_EQ(m_store->getIntegerForKey("LEVEL_BUNDLE_VERSION_3", -1), 2);
    ASSERT_FALSE(m_events.empty());
    EXPECT_EQ(m_events.back().name, events::LEVEL_BUNDLE_DOWNLOAD_EVENT);
    EXPECT_EQ(m_events.back().level, 3);
    EXPECT_TRUE(m_events.back().success);
    EXPECT_FALSE(LevelConfigHandler::isLevelBundleDownloadNeeded(3));

    // Current now: opening it again asks for nothing.
    const std::size_t requests = m_server.requestCount();
    std::optional<bool> neededAgain;
    const auto again = openLevel3(&neededAgain);
    ASSERT_TRUE(again);
    // Stored version 2 now equals the catalogue's 2, so the level is ready without a download and
    // the request count does not move.
    EXPECT_EQ(neededAgain, false);
    EXPECT_TRUE(again->success);
    EXPECT_FALSE(again->downloaded);
    EXPECT_EQ(m_server.requestCount(), requests);
}

// Ways in which one part of a bundle can go wrong; the switch in the test below turns each into a
// server route or a catalogue entry.
enum class Breakage {
    TruncatedArchive,
    EntryLeavesTheFolder,
    AbsoluteEntry,
    NotFound,
    Stalls,
    NotAnArchive,
    Refused
};

struct FailureCase {
    const char* name;
    Breakage breakage;
};

class LevelDownloadFailureTest : public LevelDownloadTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

// A bundle is taken over as a whole or not at all. Each case breaks a single part and then expects
// the old files, the old version number and a failure event.
TEST_P(LevelDownloadFailureTest, LeavesThePreviousContentAndVersionAsTheyWere) {
    // Version 1 is on disk; the catalogue now offers version 2.
    writeText(levelFolder(3) / "LevelConfig.json", "config v1");
    writeText(levelFolder(3) / "gfx/HD/reel.png", "png v1");
    writeText(levelFolder(3) / "sfx/spin.ogg", "ogg v1");
    m_store->setIntegerForKey("LEVEL_BUNDLE_VERSION_3", 1);
    catalogueWithLevel3(2);
    // Starts from three good parts, so that a case replaces just the one it breaks. If the good
    // ones were installed on their own, v2 text would show up among the v1 files.
    serveGoodBundle("v2");

    // A well-formed archive, so cutting it short or delaying it is the sole fault in the cases
    // that use it.
    const std::string good = zipOf(m_root / "work", {{"LevelConfig.json", "config v2"}});
    test_support::ZipWriter hostile;
    // The harmless entry comes first: code that unpacked straight into the level folder would
    // already have overwritten "config v1" by the time it met the bad entry.
    hostile.addFile("LevelConfig.json", "config v2");
    switch (GetParam().breakage) {
        case Breakage::TruncatedArchive:
            m_server.setRoute("/common.zip",
                              HttpRoute{200, good, {}, {}, HttpRoute::Behaviour::TruncateBody});
            break;
        case Breakage::EntryLeavesTheFolder:
            hostile.addFile("../../../escaped.txt", "outside");
            m_server.setRoute("/common.zip", HttpRoute{200, hostile.bytes()});
            break;
        case Breakage::AbsoluteEntry:
            // The absolute path points inside m_root, so a stray write would stay in the test's
            // own folder, where the check below looks for it.
            hostile.addFile((m_root / "absolute.txt").string(), "outside");
            m_server.setRoute("/common.zip", HttpRoute{200, hostile.bytes()});
            break;
        case Breakage::NotFound:
            // The graphics and common parts still arrive intact here, and must not be installed
            // without the sounds.
            m_server.setRoute("/sfx.zip", HttpRoute{404, "no such bundle"});
            break;
        case Breakage::Stalls:
            m_server.setRoute("/gfx.zip", HttpRoute{200, good, {}, std::chrono::seconds(8)});
            break;
        case Breakage::NotAnArchive:
            // Status 200 alone is not enough; the body also has to be an archive.
            m_server.setRoute("/gfx.zip", HttpRoute{200, "<html>maintenance</html>"});
            break;
        case Breakage::Refused:
            // Replaces the whole catalogue, as the address itself has to change: the graphics
            // point to a port without a listener while the other two parts stay reachable.
            loadCatalogue(R"({"results":[{"level":3,"platform":"Android","bundle_version":2,
            "LevelBundle_HD":{"url":"http://127.0.0.1:)" +
                          std::to_string(test_support::LoopbackHttpServer::unusedPort()) +
                          R"(/gfx.zip"},
            "LevelBundle_Common":{"url":")" +
                          m_server.url("/common.zip") + R"("},
            "sfx_android":{"url":")" +
                          m_server.url("/sfx.zip") + R"("}}]})");
            break;
    }

    const auto ready = openLevel3();
    ASSERT_TRUE(ready);
    EXPECT_FALSE(ready->success);
    EXPECT_TRUE(ready->downloaded);
    EXPECT_EQ(readText(levelFolder(3) / "LevelConfig.json"), "config v1");
    EXPECT_EQ(readText(levelFolder(3) / "gfx/HD/reel.png"), "png v1");
    EXPECT_EQ(readText(levelFolder(3) / "sfx/spin.ogg"), "ogg v1");
    // This file is in the good common.zip but not in version 1, so its absence shows that a part
    // which arrived intact was not installed either.
    EXPECT_FALSE(fs::exists(levelFolder(3) / "GridLayer.csb"));
    // Keeping version 1 is what allows a retry: 1 is still behind the catalogue's 2, so the next
    // opening downloads again.
    EXPECT_EQ(m_store->getIntegerForKey("LEVEL_BUNDLE_VERSION_3", -1), 1);
    EXPECT_TRUE(LevelConfigHandler::isLevelBundleDownloadNeeded(3)) << "a retry stays possible";
    // Searches the whole test folder, because where the climbing path would end depends on the
    // folder it was unpacked in.
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
        EXPECT_NE(entry.path().filename(), "escaped.txt") << entry.path();
    }
    EXPECT_FALSE(fs::exists(m_root / "absolute.txt"));
    ASSERT_FALSE(m_events.empty());
    EXPECT_EQ(m_events.back().level, 3);
    EXPECT_FALSE(m_events.back().success);
    EXPECT_FALSE(m_logLines.empty()) << "a failed download says why";
}

// The last argument names each case after its FailureCase; GoogleTest needs these names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Breakages, LevelDownloadFailureTest,
    ::testing::Values(FailureCase{"TruncatedArchive", Breakage::TruncatedArchive},
                      FailureCase{"EntryLeavesTheFolder", Breakage::EntryLeavesTheFolder},
                      FailureCase{"AbsoluteEntry", Breakage::AbsoluteEntry},
                      FailureCase{"NotFound", Breakage::NotFound},
                      FailureCase{"Stalls", Breakage::Stalls},
                      FailureCase{"NotAnArchive", Breakage::NotAnArchive},
                      FailureCase{"Refused", Breakage::Refused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelDownloadTest, BackgroundPassReportsCurrentLevelsAndLeavesOutdatedOnesForTheirOpening) {
    catalogueWithLevel3(3);
    m_server.setRoute("/button.png", HttpRoute{200, "PNG-1"});
    // Stored version 3 equals the catalogue's 3, so the bundle event needs no request. The button
    // has no stored stamp yet, so its event follows once the queue is drained.
    m_store->setIntegerForKey("LEVEL_BUNDLE_VERSION_3", 3);
    LevelConfigHandler::downloadLevelsGraphics();
    // Reported during the call, without a request.
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].name, events::LEVEL_BUNDLE_DOWNLOAD_EVENT);
    EXPECT_TRUE(m_events[0].success);
    ASSERT_TRUE(test_support::drainUntil(m_queue, [&] { return m_events.size() == 2; }));
    EXPECT_EQ(m_events[1].name, events::LEVEL_BUTTON_DOWNLOAD_EVENT);
    EXPECT_TRUE(m_events[1].success);
    EXPECT_EQ(m_server.requestCount(), 1u) << "only the button picture";

    m_events.clear();
    // Version 2 is now behind 3. The background pass neither downloads the bundle nor sends an
    // event for it, so the button's event is the only one.
    m_store->setIntegerForKey("LEVEL_BUNDLE_VERSION_3", 2);
    LevelConfigHandler::downloadLevelsGraphics();
    // The button is current (same entry time, file present): reported at once as well.
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].name, events::LEVEL_BUTTON_DOWNLOAD_EVENT);
    EXPECT_FALSE(LevelConfigHandler::isBundleDownloadInProgress(3));
    EXPECT_EQ(m_server.requestCount(), 1u);
}

TEST_F(LevelDownloadTest, ButtonPictureIsFetchedAgainOnlyWhenTheEntryChangedOrTheFileIsGone) {
    catalogueWithLevel3(1, "2026-12-01T00:00:00Z");
    m_server.setRoute("/button.png", HttpRoute{200, "PNG-1"});
    std::size_t expectedEvents = 0;
    // Each call must add exactly one successful event, whether or not the server was asked; the
    // request counts outside tell these apart. A failed ASSERT in here leaves the lambda, not the
    // test.
    auto fetch = [&] {
        LevelConfigHandler::downloadLevelButtonImage(3);
        ++expectedEvents;
        ASSERT_TRUE(
            test_support::drainUntil(m_queue, [&] { return m_events.size() == expectedEvents; }));
        EXPECT_TRUE(m_events.back().success);
    };
    fetch();
    EXPECT_EQ(readText(LevelConfigHandler::getLevelButtonGraphicsPath(3)), "PNG-1");
    // The stamp is the entry's updatedAt, kept as text. A later fetch compares it with the
    // catalogue to decide whether the picture is current.
    EXPECT_EQ(m_store->getStringForKey("Level_Button_Graphics_3", ""), "2026-12-01T00:00:00Z");
    fetch();
    // The stamp matches and the file is there, so the second fetch reported success without a
    // request.
    EXPECT_EQ(m_server.requestCount(), 1u);

    // The stamp still matches, so the lost file alone causes the second request.
    fs::remove(LevelConfigHandler::getLevelButtonGraphicsPath(3));
    fetch();
    EXPECT_EQ(m_server.requestCount(), 2u);

    m_server.setRoute("/button.png", HttpRoute{200, "PNG-2"});
    wireHandler();  // the next start, with a changed catalogue entry
    // File and stamp are both still in place from before; the new updatedAt is what brings in
    // PNG-2.
    catalogueWithLevel3(1, "2026-12-20T00:00:00Z");
    fetch();
    EXPECT_EQ(readText(LevelConfigHandler::getLevelButtonGraphicsPath(3)), "PNG-2");
}

TEST_F(LevelDownloadTest, AFailedButtonDownloadKeepsThePictureAndStampItHad) {
    catalogueWithLevel3(1, "2026-12-01T00:00:00Z");
    writeText(LevelConfigHandler::getLevelButtonGraphicsPath(3), "PNG-OLD");
    // An older stamp than the entry's makes the picture outdated, so the request is really sent
    // and meets the 500 reply.
    m_store->setStringForKey("Level_Button_Graphics_3", "2026-11-01T00:00:00Z");
    m_server.setRoute("/button.png", HttpRoute{500, "server error page"});
    LevelConfigHandler::downloadLevelButtonImage(3);
    ASSERT_TRUE(test_support::drainUntil(m_queue, [&] { return !m_events.empty(); }));
    EXPECT_FALSE(m_events.back().success);
    // The error page came with a body, which must not be saved as the picture. With the old stamp
    // kept as well, it still differs from the entry and the next call tries again.
    EXPECT_EQ(readText(LevelConfigHandler::getLevelButtonGraphicsPath(3)), "PNG-OLD");
    EXPECT_EQ(m_store->getStringForKey("Level_Button_Graphics_3", ""), "2026-11-01T00:00:00Z");
}

TEST_F(LevelDownloadTest, APartWithoutAnAddressIsNotFetchedAndTheOthersAreUnpacked) {
    // The common part is the only one with an address: one request is made, no sfx folder appears,
    // and version 1 is still recorded as complete.
    loadCatalogue(R"({"results":[{"level":3,"platform":"all","bundle_version":1,
        "LevelBundle_Common":{"url":")" +
                  m_server.url("/common.zip") + R"("}}]})");
    serveGoodBundle("v1");
    const auto ready = openLevel3();
    ASSERT_TRUE(ready);
    EXPECT_TRUE(ready->success);
    EXPECT_EQ(readText(levelFolder(3) / "LevelConfig.json"), "config v1");
    EXPECT_FALSE(fs::exists(levelFolder(3) / "sfx"));
    EXPECT_EQ(m_server.requestCount(), 1u);
    EXPECT_EQ(m_store->getIntegerForKey("LEVEL_BUNDLE_VERSION_3", -1), 1);
}

TEST_F(LevelDownloadTest, ALevelWithoutAnyArchiveAddressFailsWithoutARequest) {
    // A button address does not count as bundle content, so there is nothing to unpack and the
    // opening fails.
    loadCatalogue(R"({"results":[{"level":3,"platform":"all","bundle_version":1,
        "LevelButton_HD":{"url":")" +
                  m_server.url("/button.png") + R"("}}]})");
    std::optional<bool> result;
    // The result is expected during the call, so the queue is not drained. The unlock and download
    // callbacks may be null.
    LevelConfigHandler::openAndStartLevel(3, 5, nullptr, nullptr,
                                          [&](int, bool success, bool) { result = success; });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(m_server.requestCount(), 0u);
    EXPECT_EQ(m_store->getIntegerForKey("LEVEL_BUNDLE_VERSION_3", -1), -1);
}

TEST_F(LevelDownloadTest, ALockedLevelIsReportedAndNothingIsFetched) {
    catalogueWithLevel3(2);
    std::optional<bool> unlocked;
    // One star is below the required 2. The unlock callback reports false during the call and the
    // other two must not run.
    LevelConfigHandler::openAndStartLevel(
        3, 1, [&](int, bool u) { unlocked = u; }, [](int, bool) { ADD_FAILURE(); },
        [](int, bool, bool) { ADD_FAILURE(); });
    EXPECT_EQ(unlocked, false);
    EXPECT_EQ(m_server.requestCount(), 0u);
}

}  // namespace
}  // namespace level_tests
