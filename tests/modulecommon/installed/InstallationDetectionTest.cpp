/*
 * Runs the installed-games module against a loopback HTTP server, a desktop host with a made-up
 * set of installed packages, and a temporary folder standing for the game's storage. A test first
 * packages a list and sets the server's routes, then calls start(), which replaces the running
 * handler and pumps the queue until the downloads settle. The bridge, the HTTP client and the
 * postponed retries share that one queue, so host answers show up after it is drained. Starting
 * twice in one test plays a restart, with the writable folder kept in between.
 */
#include "game/modulecommon/InstallationDetectionHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/network/HttpClient.h"
#include "game/modulecommon/ModuleLog.h"
#include "host/DesktopHost.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using test_support::HttpRoute;

// Binary mode keeps the bytes as they are for exact comparison. A missing file reads as an empty
// string, so comparing with known contents also proves that the file exists.
std::string readFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Builds games numbered from 1, so a count of 3 gives com.maker.game1 to com.maker.game3. With
// withFlag false the showMoreGames key is absent, which the module treats differently from a key
// that is false.
engine::Value gamesList(int count, bool showMoreGames, bool withFlag = true) {
    engine::ValueVector games;
    for (int i = 1; i <= count; ++i) {
        engine::ValueMap game;
        game["kGameUrlScheme"] = engine::Value("com.maker.game" + std::to_string(i));
        games.push_back(engine::Value(game));
    }
    engine::ValueMap list;
    list["list"] = engine::Value(games);
    if (withFlag) {
        list["showMoreGames"] = engine::Value(showMoreGames);
    }
    return engine::Value(list);
}

class InstallationDetectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        // Random digits keep test processes running at the same time out of each other's folders.
        m_folder = fs::temp_directory_path() /
                   ("slots-installed-" + std::to_string(device()) + std::to_string(device()));
        fs::create_directories(m_folder / "writable");
        fs::create_directories(m_folder / "resources" / "config");
        auto& files = engine::FileUtils::getInstance();
        // FileUtils and the log sink are shared by the whole process, so the former values are
        // kept for TearDown to put back.
        m_previousSearchPaths = files.getSearchPaths();
        files.setWritablePath((m_folder / "writable").string());
        files.setSearchPaths({(m_folder / "resources").string()});
        m_previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { m_log.push_back(line); });
        // The uneven spaces around the commas are part of the test: game2 and game4 must still be
        // recognised. com.other.app is installed but appears in no list, so it must not be
        // counted.
        startHost("com.maker.game2, com.maker.game4 ,com.other.app");
        ASSERT_TRUE(m_server.isRunning());
    }

    void TearDown() override {
        // The handler goes first, then the client it was given, and the queue is drained while the
        // bridge still has its host. The log sink captures this fixture, so it has to be replaced
        // before the fixture ends.
        InstallationDetectionHandler::destroyInstance();
        m_http.reset();
        m_queue.drain();  // answers cancelled with the client still hold the manager
        m_bridge.setHost(nullptr);
        modulecommon::setModuleLogSink(m_previousSink);
        engine::FileUtils::getInstance().setSearchPaths(m_previousSearchPaths);
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    void startHost(const std::string& installed) {
        host::DesktopHostOptions options;
        options.writableDirectory = m_folder / "host";
        options.settingsFile = m_folder / "HostSettings.plist";
        engine::ValueMap settings;
        settings["DESKTOP_INSTALLED_GAMES"] = engine::Value(installed);
        // The temporary stream closes at the end of this statement, so the settings are completely
        // on disk before the host is created from them.
        std::ofstream(options.settingsFile) << engine::serializePropertyList(
            engine::Value(settings), engine::PropertyListFormat::Xml);
        m_host = host::createDesktopHost(options, m_bridge.getCallbackChannel());
        m_bridge.setHost(m_host);
    }

    // Call this before start(), which is when the module looks for its list. The file lies under
    // the one search path set in SetUp.
    void packageList(const engine::Value& list) {
        std::ofstream(m_folder / "resources" / "config" / "AllAppsAndroid.plist")
            << engine::serializePropertyList(list, engine::PropertyListFormat::Xml);
    }

    // Starts the module against the loopback server and waits for its downloads, retries
    // included (a retry "5 s later" runs as soon as it is asked for).
    InstallationDetectionHandler& start() {
        // Makes a second call a fresh start of the module, while the files it wrote and the
        // server's request log stay.
        InstallationDetectionHandler::destroyInstance();
        // The client is reused between starts, since the queue and the settings do not change.
        if (!m_http) {
            engine::HttpClientSettings settings;
            settings.totalTimeout = std::chrono::milliseconds(5000);
            m_http = std::make_unique<engine::HttpClient>(m_queue, settings);
        }
        InstallationDetectionManager::Services services;
        services.http = m_http.get();
        // The trailing slash matters: file names are appended, giving the routes the tests set,
        // such as /allapps/AllAppsAndroid.plist.
        services.gamesAddress = m_server.url("/allapps/");
        services.writableFolder = (m_folder / "writable").string() + "/";
        // This value shows up in lower case in the archive's name, AllAppsAndroid-hd.zip.
        services.deviceType = "HD";
        services.runAfter = [this](float seconds, std::function<void()> work) {
            // The wanted delay is recorded and the work queued at once, so three retries of 5
            // seconds cost no 15 seconds of waiting and the delay can still be checked.
            m_retryDelays.push_back(seconds);
            m_queue.post(std::move(work));
        };
        InstallationDetectionHandler::initialize(services);
        settle();
        return *InstallationDetectionHandler::getInstance();
    }

    // Waits for both conditions because either alone can hold too early: the queue may be empty
    // while a transfer is still running, and a finished transfer may have left its retry in the
    // queue. After ten seconds it stops waiting without reporting a failure itself, so the
    // caller's expectations decide. Needs an initialized handler.
    void settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto* handler = InstallationDetectionHandler::getInstance();
        while (std::chrono::steady_clock::now() < deadline &&
               (m_queue.pending() > 0 ||
                (handler->getManager() && handler->getManager()->getDownloadsInFlight() > 0))) {
            m_queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_queue.drain();
    }

    // A real archive made by the zip tool from `files` (name to contents).
    std::string zipped(const std::map<std::string, std::string>& files) {
        const fs::path source = m_folder / "zip-source";
        // Clears the files of an earlier call, which would otherwise be packed again.
        fs::remove_all(source);
        for (const auto& [name, contents] : files) {
            // Names may hold folders: icons/game2.png needs icons to exist before the file can be
            // opened.
            fs::create_directories((source / name).parent_path());
            std::ofstream(source / name, std::ios::binary) << contents;
        }
        const fs::path archive = m_folder / "made.zip";
        // The zip tool adds to an archive that already exists, so the old one has to go.
        fs::remove(archive);
        // Changing into the source folder first makes the entry names relative, such as
        // icons/game2.png, instead of carrying the temporary path.
        const std::string command =
            "cd '" + source.string() + "' && zip -q -r '" + archive.string() + "' .";
        // Also fails when the zip tool is not installed, and the message shows the command.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return readFile(archive);
    }

    std::size_t requestsFor(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : m_server.requests()) {
            // The comparison adds 1 for a match and 0 otherwise.
            count += request.target == path;
        }
        return count;
    }

    fs::path m_folder;
    // Declared before the bridge and the client, which are both built on it and so must be
    // destroyed earlier.
    engine::MainThreadQueue m_queue;
    engine::HostBridge m_bridge{m_queue};
    std::shared_ptr<host::DesktopHost> m_host;
    std::unique_ptr<engine::HttpClient> m_http;
    test_support::LoopbackHttpServer m_server;
    std::vector<float> m_retryDelays;
    std::vector<std::string> m_log;
    std::vector<std::string> m_previousSearchPaths;
    modulecommon::ModuleLogSink m_previousSink;
};

// The list names game1 to game5 and the host has game2, game4 and an unlisted app, so the count is
// 2 and not 3.
TEST_F(InstallationDetectionTest, FiveListedGamesWithTwoInstalledCountTwo) {
    packageList(gamesList(5, true));
    auto& handler = start();
    EXPECT_EQ(handler.getTotalNumberOfGame(), 5);
    EXPECT_TRUE(handler.shouldShowMoreGames());
    // Starting at -1 tells a callback that did not run from one that answered 0.
    int count = -1;
    InstallationDetectionHandler::checkNumberOfGameInstalled([&](int n) { count = n; });
    m_queue.drain();
    EXPECT_EQ(count, 2);

    std::map<std::string, bool> installed;
    handler.checkListOfGameInstalled(
        {"com.maker.game1", "com.maker.game2"},
        [&](const std::map<std::string, bool>& list) { installed = list; });
    m_queue.drain();
    EXPECT_EQ(installed,
              (std::map<std::string, bool>{{"com.maker.game1", false}, {"com.maker.game2", true}}));
    std::pair<bool, std::string> single;
    handler.checkIsGameInstalled("com.maker.game4", [&](bool yes, const std::string& package) {
        single = {yes, package};
    });
    m_queue.drain();
    EXPECT_EQ(single, std::make_pair(true, std::string("com.maker.game4")));
}

// No list is packaged here. The host still has three apps installed, so a count of 0 shows that an
// empty list is asked about and not everything on the device.
TEST_F(InstallationDetectionTest, WithoutAnyListTheCountAsksAboutNoGames) {
    auto& handler = start();
    EXPECT_EQ(handler.getTotalNumberOfGame(), 0);
    EXPECT_FALSE(handler.shouldShowMoreGames());
    int count = -1;
    InstallationDetectionHandler::checkNumberOfGameInstalled([&](int n) { count = n; });
    m_queue.drain();
    EXPECT_EQ(count, 0);
}

// The packaged list has 5 games with the flag true, the downloaded one 3 games with it false. The
// first start ends with 3 and true, mixing both; the second reads the written file and gets 3 and
// false.
TEST_F(InstallationDetectionTest, DownloadedListReplacesTheListButNotTheFlag) {
    packageList(gamesList(5, true));
    m_server.setRoute("/allapps/AllAppsAndroid.plist",
                      HttpRoute{200, engine::serializePropertyList(
                                         gamesList(3, false), engine::PropertyListFormat::Xml)});
    auto& handler = start();
    EXPECT_EQ(handler.getTotalNumberOfGame(), 3);
    EXPECT_TRUE(handler.shouldShowMoreGames());
    EXPECT_TRUE(fs::exists(m_folder / "writable" / "AllAppsAndroid.plist"));
    // The next start reads the downloaded list, flag and all.
    m_server.setRoute("/allapps/AllAppsAndroid.plist", HttpRoute{404, ""});
    auto& again = start();
    EXPECT_EQ(again.getTotalNumberOfGame(), 3);
    EXPECT_FALSE(again.shouldShowMoreGames());
}

// The download names 2 games but lacks showMoreGames, so the count stays at the packaged 5
// although the file is written byte for byte.
TEST_F(InstallationDetectionTest, DownloadedListWithoutTheFlagIsWrittenButNotUsed) {
    packageList(gamesList(5, true));
    const std::string body =
        engine::serializePropertyList(gamesList(2, false, false), engine::PropertyListFormat::Xml);
    m_server.setRoute("/allapps/AllAppsAndroid.plist", HttpRoute{200, body});
    auto& handler = start();
    EXPECT_EQ(handler.getTotalNumberOfGame(), 5);
    EXPECT_EQ(readFile(m_folder / "writable" / "AllAppsAndroid.plist"), body);
    // Nor does it cost the next start the packaged list.
    m_server.setRoute("/allapps/AllAppsAndroid.plist", HttpRoute{200, "<not a plist"});
    // The flagless file from the first start is in the writable folder by now, and this download
    // cannot be parsed; 5 shows that neither displaces the packaged list.
    EXPECT_EQ(start().getTotalNumberOfGame(), 5);
}

TEST_F(InstallationDetectionTest, IconArchiveIsUnpackedIntoTheWritableFolder) {
    m_server.setRoute(
        "/allapps/AllAppsAndroid-hd.zip",
        HttpRoute{200, zipped({{"game1.png", "PNG one"}, {"icons/game2.png", "PNG two"}})});
    start();
    EXPECT_EQ(readFile(m_folder / "writable" / "game1.png"), "PNG one");
    EXPECT_EQ(readFile(m_folder / "writable" / "icons" / "game2.png"), "PNG two");
    // One request: a download that unpacks well is not repeated.
    EXPECT_EQ(requestsFor("/allapps/AllAppsAndroid-hd.zip"), 1u);
}

TEST_F(InstallationDetectionTest, IconArchiveWithAnEntryLeavingTheFolderWritesNothing) {
    // The add functions capture nothing, so the lambdas below convert to plain function pointers.
    struct Hostile {
        const char* name;
        void (*add)(test_support::ZipWriter&);
        const char* namedInLog;
    };
    const Hostile archives[] = {
        {"parent folder", [](test_support::ZipWriter& zip) { zip.addFile("../escaped.png", "x"); },
         "../escaped.png"},
        {"absolute path",
         [](test_support::ZipWriter& zip) { zip.addFile("/tmp/slots-absolute-escape.png", "x"); },
         "/tmp/slots-absolute-escape.png"},
        {"symbolic link",
         [](test_support::ZipWriter& zip) { zip.addSymlink("link.png", "../../outside"); },
         "link.png"},
    };
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.name);
        test_support::ZipWriter hostile;
        // The harmless entry comes first, so code that wrote entries while reading would have left
        // good.png behind before meeting the refused one.
        hostile.addFile("good.png", "fine");
        archive.add(hostile);
        m_server.setRoute("/allapps/AllAppsAndroid-hd.zip", HttpRoute{200, hostile.bytes()});
        // The server's log grows over the rounds of this loop, so the check compares with the
        // count before this start.
        const std::size_t before = requestsFor("/allapps/AllAppsAndroid-hd.zip");
        // Without this, lines from an earlier round could satisfy the search for the entry's name.
        m_log.clear();
        start();
        // Where ../escaped.png would land when resolved from the writable folder.
        EXPECT_FALSE(fs::exists(m_folder / "escaped.png"));
        EXPECT_FALSE(fs::exists("/tmp/slots-absolute-escape.png"));
        EXPECT_FALSE(fs::exists(m_folder / "writable" / "link.png"));
        EXPECT_FALSE(fs::exists(m_folder / "writable" / "good.png")) << "all or nothing";
        EXPECT_EQ(requestsFor("/allapps/AllAppsAndroid-hd.zip"), before + 1)
            << "a refused archive is not fetched again";
        bool named = false;
        for (const auto& line : m_log) {
            named = named || line.find(archive.namedInLog) != std::string::npos;
        }
        EXPECT_TRUE(named) << "the log names the refused entry";
    }
}

// Both downloads fail every time: the archive arrives but cannot be unpacked, and the list gets a
// 503. Two first requests plus three shared retries make 5; three retries for each would make 8.
TEST_F(InstallationDetectionTest, BothDownloadsShareThreeRetries) {
    m_server.setRoute("/allapps/AllAppsAndroid-hd.zip",
                      HttpRoute{200, "this is not a zip archive"});
    m_server.setRoute("/allapps/AllAppsAndroid.plist", HttpRoute{503, ""});
    auto& handler = start();
    EXPECT_EQ(handler.getManager()->getRetryCount(), 3);
    EXPECT_EQ(requestsFor("/allapps/AllAppsAndroid-hd.zip") +
                  requestsFor("/allapps/AllAppsAndroid.plist"),
              5u);
    for (const float delay : m_retryDelays) {
        EXPECT_FLOAT_EQ(delay, 5.0f);
    }
}

TEST_F(InstallationDetectionTest, HostAnswersWithoutTheirParametersStillReachTheCallers) {
    auto& handler = start();
    int count = -1;
    // Starts with values opposite to the expected ones, so an untouched pair cannot pass.
    std::pair<bool, std::string> single{true, "unset"};
    handler.checkNumerOfGameInstalled({"a"}, [&](int n) { count = n; });
    handler.checkIsGameInstalled("a", [&](bool yes, const std::string& package) {
        single = {yes, package};
    });
    m_queue.drain();  // the desktop host's own answers
    m_log.clear();
    // The added 100 and the "!" below mark this second pair of callbacks. A missing number is read
    // as 0, giving 100, and a missing package name as empty text, giving "!".
    handler.checkNumerOfGameInstalled({"a"}, [&](int n) { count = n + 100; });
    handler.checkIsGameInstalled("a", [&](bool yes, const std::string& package) {
        single = {yes, package + "!"};
    });
    // Calls the bridge directly, with a map that lacks the number and then with no map at all. The
    // queue is not drained again, so the values checked come from these two answers.
    m_bridge.invokeCallback("numberOfGameInstalledStatus", engine::Value(engine::ValueMap{}));
    m_bridge.invokeCallback("isGameInstalledStatus", engine::Value("not a map"));
    EXPECT_EQ(count, 100);
    EXPECT_EQ(single, std::make_pair(false, std::string("!")));
    // One line for each malformed answer; the log was cleared after the host's proper ones.
    EXPECT_EQ(m_log.size(), 2u);
}

}  // namespace
