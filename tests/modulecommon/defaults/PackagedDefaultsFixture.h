/*
 * Stages the game's packaged resources in a temporary folder and starts the service modules over
 * them. Once per suite the resource trees are merged and files shipped twice are noted. Before
 * each test the process-wide paths, stores, clocks and log sink are redirected and a desktop host
 * is attached. A test then calls startModules() itself, and drains m_queue when it needs the
 * host's answers. Because that state is global, TearDown destroys the modules before it detaches
 * the stores and the log they use.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/storage/KeyValueStore.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/InstallationDetectionHandler.h"
#include "game/modulecommon/LeaderboardHandler.h"
#include "game/modulecommon/LocalNotificationHandler.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RateModule.h"
#include "game/modulecommon/RateUtils.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/modulecommon/XPlatformShareHandler.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"
#include "game/modules/ModuleEnvironment.h"
#include "game/modules/PurchaseShopHandler.h"
#include "host/DesktopHost.h"

namespace defaults_test {

// The folders the application packages, merged under one resource root as the build ships
// them: module resources next to their modules, and the game content.
inline std::vector<std::filesystem::path> packagedResourceTrees() {
    const std::filesystem::path source = SLOTS_SOURCE_DIR;
    // The order matters when two trees hold the same relative path: stagePackage() keeps the file
    // of the earlier tree.
    return {source / "game/modulecommon/resources", source / "game/modules/resources",
            source / "game/levels/resources", source / "content"};
}

// A file a module looks up through its search paths, and where in the package it must be
// found: a lookup that lands elsewhere reads another module's file.
struct PackagedLookup {
    std::string lookup;    // the name as the module asks for it
    std::string packaged;  // the file it must resolve to, relative to the resource root
};

// A name may start at different depths: M_Rate.plist is found from
// ModuleRateResources/ModuleRateFiles, but ModuleRateFiles/localizable_en.json from the folder
// above it, so both must be search paths. A lookup named in a test parameter must appear here with
// exactly the same spelling.
inline std::vector<PackagedLookup> packagedLookups() {
    return {
        {"Configurations.plist",
         "ModuleConfigurationStorageResources/android/Configurations.plist"},
        {"localizable_en.json", "ModuleCommonResources/ModuleCommonFiles/localizable_en.json"},
        {"LevelsConfig.plist", "ModuleLevelConfigResources/Configs/LevelsConfig.plist"},
        {"M_XPlatformShare.plist", "ModuleXPlatformShareResources/Configs/M_XPlatformShare.plist"},
        {"InAppPurchase.plist", "ModuleInappPurchaseResources/Configs/InAppPurchase.plist"},
        {"InappData/localizable_en.json",
         "ModuleInappPurchaseResources/InappData/localizable_en.json"},
        {"M_Rate.plist", "ModuleRateResources/ModuleRateFiles/M_Rate.plist"},
        {"ModuleRateFiles/localizable_en.json",
         "ModuleRateResources/ModuleRateFiles/localizable_en.json"},
        {"config/AllAppsAndroid.plist",
         "ModuleInstallationDetectionResources/config/AllAppsAndroid.plist"},
        {"ConsecutiveDayConfig.plist",
         "ModuleConsecutiveDayResources/Configs/ConsecutiveDayConfig.plist"},
        {"Configs/localizable_en.json",
         "ModuleConsecutiveDayResources/Configs/localizable_en.json"},
        {"UpdateVersion.plist", "ModuleVersionUpdateResources/Configs/UpdateVersion.plist"},
        {"ModuleVersionUpdateFiles/localizable_en.json",
         "ModuleVersionUpdateResources/ModuleVersionUpdateFiles/localizable_en.json"},
        {"M_WheelSpin.plist", "BonusGameWheelSpinResources/ModuleWheelSpinFiles/M_WheelSpin.plist"},
        {"ModuleWheelSpinFiles/localizable_en.json",
         "BonusGameWheelSpinResources/ModuleWheelSpinFiles/localizable_en.json"},
        {"localizations/localizable_en.json",
         "ModuleLeaderboardResources/localizations/localizable_en.json"},
    };
}

// Every service module started in the game's start-up order over the packaged resources, with
// an empty writable folder and no backend: what a first start without a network sees.
class PackagedDefaultsTest : public ::testing::Test {
protected:
    // 2026-12-23 12:00:00 UTC.
    static constexpr std::int64_t NOW = 1798027200;

    static void SetUpTestSuite() {
        std::random_device device;
        // The random numbers keep test processes running at the same time out of each other's
        // folders.
        s_folder = std::filesystem::temp_directory_path() /
                   ("slots-defaults-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(s_folder / "writable");
        // The result is kept for the whole suite, so one test can report collisions without
        // copying the trees again.
        s_collisions = stagePackage(s_folder / "package");
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not turn into a test failure.
        std::filesystem::remove_all(s_folder, ignored);
    }

    // Copies every packaged tree into `root`; returns the files two trees both ship (the one
    // copied second would silently replace the first in the package).
    static std::vector<std::string> stagePackage(const std::filesystem::path& root) {
        std::vector<std::string> collisions;
        for (const auto& tree : packagedResourceTrees()) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
                // Folders are not copied themselves; they are created below for the files inside
                // them, so an empty folder does not reach the package.
                if (!entry.is_regular_file()) {
                    continue;
                }
                const auto relative = std::filesystem::relative(entry.path(), tree);
                // The comparison is with the path relative to the tree, so only a README.md at its
                // top is left out; one in a subfolder would be copied.
                if (relative == "README.md") {
                    continue;  // each tree's own notes, not packaged
                }
                const auto target = root / relative;
                // copy_file() throws when its target exists, so a collision is recorded and
                // skipped, and the remaining files are still staged.
                if (std::filesystem::exists(target)) {
                    collisions.push_back(relative.string());
                    continue;
                }
                std::filesystem::create_directories(target.parent_path());
                std::filesystem::copy_file(entry.path(), target);
            }
        }
        return collisions;
    }

    void SetUp() override {
        auto& files = engine::FileUtils::getInstance();
        // The old root and search paths must be read before they are replaced below, as TearDown
        // restores them from these members.
        m_previousRoot = files.getDefaultResourceRootPath();
        m_previousSearchPaths = files.getSearchPaths();
        files.setDefaultResourceRootPath((s_folder / "package").string());
        // Starting with no search paths proves that a lookup succeeds through the paths the
        // modules add, not through ones left by another test.
        files.setSearchPaths({});
        files.setWritablePath((s_folder / "writable").string());
        LocalizationHandler::clear();
        // Fixing both languages makes the expected texts independent of the machine's settings.
        LocalizationHandler::setCurrentLanguage("en");
        LocalizationHandler::setDefaultLanguage("en");

        // The modules' own state starts empty in every test; the engine's store (the install
        // time) is the process's.
        const auto storeFile = s_folder / "writable" / "modules-store.json";
        // The file has to go before the store is built on it, or values saved by the previous test
        // could carry over. Removing a file that does not exist is not an error.
        std::filesystem::remove(storeFile);
        m_store = std::make_unique<engine::KeyValueStore>(storeFile.string());
        // The modules get a plain pointer while m_store keeps ownership, so TearDown clears this
        // pointer before it frees the store.
        modules::setStore(m_store.get());
        modules::setClock([] { return NOW; });
        RateUtils::setStore(m_store.get());
        // The cast suits a clock that returns long, and NOW fits even where long has 32 bits:
        // 1798027200 is below 2147483647.
        RateUtils::setClock([] { return static_cast<long>(NOW); });
        // Delayed work is dropped instead of run, so nothing scheduled here can fire during or
        // after a test.
        RateUtils::setDelayRunner([](float, std::function<void()>) {});
        RateUtils::isRatePopupScheduled = true;
        RateUtils::isBlackHatEnabled = false;
        LocalNotificationHandler::setClock([] { return static_cast<long>(NOW); });
        // The sink captures this fixture, so TearDown must replace it before the object goes away.
        m_previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { m_log.push_back(line); });

        // The desktop host with no build settings: a player's machine without a backend.
        host::DesktopHostOptions options;
        // The host gets a folder beside the writable one, so its files do not show up when a test
        // lists what the modules wrote.
        options.writableDirectory = s_folder / "host";
        std::filesystem::create_directories(options.writableDirectory);
        options.log = [this](const std::string& line) { m_hostLog.push_back(line); };
        // The catalogue is on disk before the host is created, so it is there whenever the host
        // reads it.
        writeStoreCatalogue(options.writableDirectory / "StoreCatalogue.plist");
        m_host = host::createDesktopHost(options, m_bridge.getCallbackChannel());
        m_bridge.setHost(m_host);
    }

    void TearDown() override {
        // The modules go in the exact reverse of the order in startModules(), so each is destroyed
        // before those started ahead of it. A module added there needs its place here as well.
        LeaderboardHandler::destroyInstance();
        BonusGameWheelSpinHandler::destroyInstance();
        VersionUpdateModule::destroyInstance();
        ConsecutiveXDayBonusHandler::destroyInstance();
        InstallationDetectionHandler::destroyInstance();
        RateModule::destroyInstance();
        PurchaseShopHandler::destroyInstance();
        XPlatformShareHandler::destroyInstance();
        LevelConfigHandler::destroyInstance();
        ParseHandler::destroyInstance();
        LocalNotificationHandler::destroyInstance();
        CommonModule::destroyInstance();
        ConfigurationStorageHandler::destroyInstance();
        // The host is detached only now, so the bridge still has one while the modules are being
        // destroyed.
        m_bridge.setHost(nullptr);
        LocalNotificationHandler::setClock(nullptr);
        RateUtils::setDelayRunner(nullptr);
        RateUtils::setClock(nullptr);
        RateUtils::setStore(nullptr);
        modules::setClock(nullptr);
        modules::setStore(nullptr);
        m_store.reset();
        // The sink is put back after the modules are gone, so lines they log while being destroyed
        // still reach m_log.
        modulecommon::setModuleLogSink(m_previousSink);
        LocalizationHandler::clear();
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths(m_previousSearchPaths);
        files.setDefaultResourceRootPath(m_previousRoot);
    }

    // The desktop store selling the game's coin bundles.
    static void writeStoreCatalogue(const std::filesystem::path& path) {
        // The ids must match the packaged product list, whose first entry is the 0.99 bundle.
        const std::pair<const char*, double> bundles[] = {{"com.tovalune.slots.coins_099", 0.99},
                                                          {"com.tovalune.slots.coins_399", 3.99},
                                                          {"com.tovalune.slots.coins_999", 9.99},
                                                          {"com.tovalune.slots.coins_1999", 19.99},
                                                          {"com.tovalune.slots.coins_4999", 49.99}};
        engine::ValueVector products;
        for (const auto& [id, price] : bundles) {
            char text[32];
            // Two decimals give the price as shown to the player: 3.99 becomes "$3.99". The
            // longest result, "$49.99", is far below the 32 bytes.
            std::snprintf(text, sizeof text, "$%.2f", price);
            products.push_back(
                engine::Value(engine::ValueMap{{"productIdentifier", engine::Value(id)},
                                               {"title", engine::Value("Coins")},
                                               {"description", engine::Value("A bag of coins")},
                                               {"price", engine::Value(price)},
                                               {"priceStr", engine::Value(text)},
                                               {"currencyCode", engine::Value("USD")},
                                               {"currencySymbol", engine::Value("$")}}));
        }
        std::ofstream(path) << engine::serializePropertyList(engine::Value(products),
                                                             engine::PropertyListFormat::Xml);
    }

    // The service modules in the order the composition root starts them; the backend client
    // finds no address among the build settings, so every class request fails at once.
    void startModules() {
        // Configuration comes first, because ParseHandler is initialized from it three calls
        // later.
        ConfigurationStorageHandler::getInstance()->initialize();
        CommonModule::initialize();
        LocalNotificationHandler::initialize();
        ParseHandler::initializeFromConfiguration();
        // The store and the clock are handed over before initializeLevelConfig(), so the level
        // catalogue is set up with this test's state and fixed time.
        LevelConfigHandler::setKeyValueStore(m_store.get());
        LevelConfigHandler::setClock([] { return NOW; });
        LevelConfigHandler::initializeLevelConfig(CommonModuleUtils::getDeviceType());
        XPlatformShareHandler::initialize();
        PurchaseShopHandler::initialize();
        RateModule::initialize();
        InstallationDetectionHandler::initialize();
        ConsecutiveXDayBonusHandler::initialize();
        VersionUpdateModule::initialize(true);
        BonusGameWheelSpinHandler::initializeBonusGame();
        LeaderboardHandler::initialize("packaged-defaults-player");
    }

public:
    static std::filesystem::path packageRoot() { return s_folder / "package"; }
    static std::filesystem::path writableFolder() { return s_folder / "writable"; }

    // Where the module's lookup lands, relative to the resource root; empty when nowhere.
    static std::string resolvedInPackage(const std::string& lookup) {
        // The lookup uses the search paths as they are now, so it says something about the modules
        // only after startModules(). It is public and static so that the check lambdas, which are
        // not fixture members, can call it.
        const std::string full = engine::FileUtils::getInstance().fullPathForFilename(lookup);
        if (full.empty()) {
            return {};
        }
        // A hit at <root>/ModuleRateResources/ModuleRateFiles/M_Rate.plist gives the part after
        // the root. A file outside the package gives a path beginning with "..", which matches no
        // expected entry.
        return std::filesystem::relative(full, packageRoot()).string();
    }

protected:
    std::string logText() const {
        std::string text;
        for (const auto& line : m_log) {
            text += line + "\n";
        }
        return text;
    }

    // Static because SetUpTestSuite() and TearDownTestSuite() run without a fixture object; inline
    // lets the header define it.
    static inline std::filesystem::path s_folder;
    static inline std::vector<std::string> s_collisions;
    // Declared before m_bridge, which is constructed with it: members are built in this order and
    // destroyed in reverse, so the queue outlives the bridge.
    engine::MainThreadQueue m_queue;
    engine::HostBridge m_bridge{m_queue};
    std::shared_ptr<host::DesktopHost> m_host;
    std::unique_ptr<engine::KeyValueStore> m_store;
    std::vector<std::string> m_log;
    std::vector<std::string> m_hostLog;
    modulecommon::ModuleLogSink m_previousSink;
    std::string m_previousRoot;
    std::vector<std::string> m_previousSearchPaths;
};

}  // namespace defaults_test
