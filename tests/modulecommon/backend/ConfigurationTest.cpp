/*
 * Checks how a cached property list is preferred to a packaged one, and how the configuration
 * store shares its values with a desktop host. The fixture points the process-wide FileUtils at a
 * fresh temporary tree and collects module log lines. Tests write files below "resources" or
 * "writable", call the loader or the store, and then compare both the values and the log. The host
 * test connects queue, bridge and host before it initializes the configuration store, whose
 * missing keys are filled through that connection.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "engine/threading/MainThreadQueue.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RemoteConfigurationCache.h"
#include "host/ConfigurationStorageService.h"
#include "host/DesktopHost.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

using test_files::writeText;

// Wraps the inside of one dictionary into a complete document. The body is inserted as it is, so
// it has to be valid XML already.
std::string plist(const std::string& dictionaryBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
           dictionaryBody + "</dict></plist>\n";
}

// Gives each test its own folder tree and a captured log. The search paths and the log sink are
// global, so both are saved in SetUp and put back in TearDown.
class ModuleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests apart. The
        // removal below clears what an aborted run with the same id may have left.
        m_root = fs::temp_directory_path() /
                 ("modulecommon-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "writable");
        fs::create_directories(m_root / "resources");
        auto& files = engine::FileUtils::getInstance();
        m_previousSearchPaths = files.getSearchPaths();
        files.setWritablePath((m_root / "writable").string() + "/");
        files.setSearchPaths({(m_root / "resources").string()});
        // The sink captures this fixture, so it must not stay installed after the test ends.
        m_previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { m_logLines.push_back(line); });
    }
    // The previous sink goes back while the fixture still exists; a line logged later would
    // otherwise be appended to a destroyed vector.
    void TearDown() override {
        engine::FileUtils::getInstance().setSearchPaths(m_previousSearchPaths);
        modulecommon::setModuleLogSink(m_previousSink);
        fs::remove_all(m_root);
    }

    fs::path m_root;
    std::vector<std::string> m_previousSearchPaths;
    // Some tests compare the exact number of lines, so an additional log message in the tested
    // code makes them fail.
    std::vector<std::string> m_logLines;
    modulecommon::ModuleLogSink m_previousSink;
};

// PACKAGED and CACHED differ only in their "source" text, which is how a test tells the file that
// was read.
const std::string PACKAGED = plist(
    "<key>results</key><array><dict><key>source</key><string>packaged</string></dict></array>");
const std::string CACHED =
    plist("<key>results</key><array><dict><key>source</key><string>cached</string></dict></array>");

// Reads the first row only and needs "results" to hold at least one.
std::string sourceOf(const modulecommon::RemoteConfiguration& configuration) {
    return configuration.configuration.at("results")
        .asValueVector()[0]
        .asValueMap()
        .at("source")
        .asString();
}

TEST_F(ModuleFilesTest, CachedClassWinsOverThePackagedDefault) {
    writeText(m_root / "resources/Ads.plist", PACKAGED);
    auto loaded = modulecommon::loadRemoteConfiguration("Ads.plist", "Ads.plist");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(sourceOf(*loaded), "packaged");

    writeText(m_root / "writable/Ads.plist", CACHED);
    // The same call now finds a cached file, so the choice is made again on each load and the
    // earlier result is not remembered.
    loaded = modulecommon::loadRemoteConfiguration("Ads.plist", "Ads.plist");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(sourceOf(*loaded), "cached");
}

TEST_F(ModuleFilesTest, DamagedCacheFallsBackToTheDefaultAndSaysSoOnce) {
    writeText(m_root / "resources/Ads.plist", PACKAGED);
    // The array, the dictionary and the document are never closed, so this file exists but cannot
    // be parsed.
    writeText(m_root / "writable/Ads.plist", "<plist><dict><key>results</key>");
    const auto loaded = modulecommon::loadRemoteConfiguration("Ads.plist", "Ads.plist");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(sourceOf(*loaded), "packaged");
    // The fallback still succeeds, so the log line naming the file is the only sign of the damage.
    ASSERT_EQ(m_logLines.size(), 1u);
    EXPECT_NE(m_logLines[0].find("Ads.plist"), std::string::npos) << m_logLines[0];
}

TEST_F(ModuleFilesTest, AnAnswerWithoutResultsNeverReplacesTheCache) {
    writeText(m_root / "writable/Ads.plist", CACHED);
    engine::ValueMap broken;
    broken["error"] = engine::Value("unauthorized");
    // Both a map without "results" and a null value are refused with one log line each, which
    // makes the two lines counted below. The refusal has to come before the file is touched, or
    // the cached rows would be lost.
    EXPECT_FALSE(modulecommon::storeRemoteConfiguration("Ads.plist", engine::Value(broken)));
    EXPECT_FALSE(modulecommon::storeRemoteConfiguration("Ads.plist", engine::Value()));
    EXPECT_EQ(m_logLines.size(), 2u);
    auto loaded = modulecommon::loadRemoteConfiguration("Ads.plist", "Ads.plist");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(sourceOf(*loaded), "cached");

    engine::ValueMap good;
    engine::ValueMap row;
    row["source"] = engine::Value("fresh");
    good["results"] = engine::Value(engine::ValueVector{engine::Value(row)});
    // The test never creates the "Sub" folder, so storing has to make it.
    EXPECT_TRUE(modulecommon::storeRemoteConfiguration("Sub/Ads.plist", engine::Value(good)));
    // The first argument names the cached file and the second the packaged default, which is why
    // they may differ.
    loaded = modulecommon::loadRemoteConfiguration("Sub/Ads.plist", "Ads.plist");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(sourceOf(*loaded), "fresh");
}

// The game's configuration store against the real desktop host: the packaged file reaches
// the host, the host's own settings fill the keys the file does not have, and a host question
// for a key is answered through the bridge.
TEST_F(ModuleFilesTest, BuildSettingsFromTheFileAndTheHost) {
    // The keys are spread so that each source is visible: STORE_URL is only in the packaged file,
    // the REST key only in the host's settings, and APP_VERSION in both with different values.
    writeText(m_root / "resources/Configurations.plist",
              plist("<key>APP_VERSION</key><string>1.4.0</string>"
                    "<key>STORE_URL</key><string>https://store.example/slots</string>"));
    writeText(m_root / "host/Settings.plist",
              plist("<key>PARSE_REST_API_KEY_DEVELOP</key><string>from-host</string>"
                    "<key>APP_VERSION</key><string>0.0.1</string>"));
    // The bridge refers to the queue, so the queue is declared first and destroyed after it.
    engine::MainThreadQueue queue;
    engine::HostBridge bridge(queue);
    host::DesktopHostOptions options;
    options.writableDirectory = m_root / "host";
    options.settingsFile = m_root / "host/Settings.plist";
    // Host lines go into the same list, so the check at the end of the test covers them too.
    options.log = [this](const std::string& line) { m_logLines.push_back("host: " + line); };
    auto desktop = host::createDesktopHost(options, bridge.getCallbackChannel());
    bridge.setHost(desktop);

    ConfigurationStorageHandler::getInstance()->initialize();
    auto* handler = ConfigurationStorageHandler::getInstance();
    // The packaged file wins over the host's 0.0.1.
    EXPECT_EQ(handler->getValueForKey("APP_VERSION"), "1.4.0");
    EXPECT_EQ(handler->getValueForKey("PARSE_REST_API_KEY_DEVELOP"), "from-host");
    EXPECT_EQ(handler->getValueForKey("NOT_SET"), "");

    auto* service = dynamic_cast<host::ConfigurationStorageService*>(
        desktop->findService(host::ConfigurationStorageService::RECEIVER_NAME));
    ASSERT_NE(service, nullptr);
    // The host's own settings file has no STORE_URL, so this value can only have come from the
    // game.
    EXPECT_EQ(service->getValue("STORE_URL"), "https://store.example/slots");

    std::vector<std::string> answers;
    service->requestValueFromGame("APP_VERSION", [&](std::string v) { answers.push_back(v); });
    // An unknown key must still be answered, with an empty text, or the host's callback would wait
    // for nothing.
    service->requestValueFromGame("NOT_SET", [&](std::string v) { answers.push_back(v); });
    // The questions travel through the main-thread queue, so it is drained before the answers are
    // compared.
    queue.drain();
    EXPECT_EQ(answers, (std::vector<std::string>{"1.4.0", ""}));

    // The backend credentials reach the client; the missing root is named, never a value.
    EXPECT_FALSE(ParseHandler::initializeFromConfiguration());
    ASSERT_FALSE(m_logLines.empty());
    // The last line lists the keys without a value. The REST key came from the host, so its name
    // must not be in the list.
    EXPECT_NE(m_logLines.back().find("PARSE_SERVER_URL"), std::string::npos) << m_logLines.back();
    EXPECT_NE(m_logLines.back().find("PARSE_APP_ID_DEVELOP"), std::string::npos);
    EXPECT_EQ(m_logLines.back().find("PARSE_REST_API_KEY_DEVELOP"), std::string::npos);
    ParseHandler::destroyInstance();

    ConfigurationStorageHandler::destroyInstance();
    for (const auto& line : m_logLines) {
        // "from-host" is the value of the REST key; neither the game nor the host may write it to
        // a log line.
        EXPECT_EQ(line.find("from-host"), std::string::npos) << line;
    }
}

TEST_F(ModuleFilesTest, UnreadableConfigurationFileIsReportedAndStoresNothing) {
    writeText(m_root / "resources/Broken.plist", "not a property list");
    // A local handler is enough here and leaves the shared instance alone.
    ConfigurationStorageHandler handler;
    EXPECT_FALSE(handler.loadConfigurationFile("Broken.plist"));
    EXPECT_EQ(handler.getValueForKey("APP_VERSION"), "");
    ASSERT_EQ(m_logLines.size(), 1u);
    EXPECT_NE(m_logLines[0].find("Broken.plist"), std::string::npos);
}

}  // namespace
