/*
 * Runs the real desktop host behind a real bridge and checks both directions of traffic between
 * the game and the host. Messages from the game are handled before sendMessage returns, while
 * calls from the host to the game wait in the main thread queue until it is drained; several tests
 * assert on both sides of that drain. The fixture gives each test its own directory, with the
 * settings file under "host" and the player's state under "user", and collects the host's log
 * lines so that tests can check what was reported. The last test builds its own host, because it
 * needs broken settings and no writable directory.
 */
#include "host/DesktopHost.h"

#include <gtest/gtest.h>

#include <chrono>

#include "HostTestSupport.h"
#include "engine/bridge/HostBridge.h"
#include "host/ConfigurationStorageService.h"
#include "host/DeviceIdentifier.h"

namespace {

using engine::Value;
using engine::ValueMap;

// The game's side of the bridge with the real desktop host behind it.
class DesktopHostTest : public ::testing::Test {
protected:
    // The settings file is written before the host is created, because problems with it are
    // already logged by the time setHost returns. The host is created with the bridge's callback
    // channel and then installed in the same bridge, which gives each side its way to reach the
    // other.
    DesktopHostTest() : bridge(queue) {
        writeFile(directory.path() / "host" / "Configurations.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                  "<key>GA_SECRET_KEY</key><string>s3cret</string>"
                  "<key>APP_VERSION</key><string>2.0.1</string>"
                  "</dict></plist>");
        host::DesktopHostOptions options;
        options.writableDirectory = directory.path() / "user";
        options.settingsFile = directory.path() / "host" / "Configurations.plist";
        // The lambda keeps a pointer to the fixture, so the host must not log after logLines is
        // gone.
        options.log = [this](const std::string& line) { logLines.push_back(line); };
        desktop = host::createDesktopHost(options, bridge.getCallbackChannel());
        bridge.setHost(desktop);
    }

    host::ConfigurationStorageService& configurationService() {
        // The lookup goes by receiver name and the static_cast does no check at run time, so the
        // result is right only while that name belongs to ConfigurationStorageService.
        auto* service = desktop->findService(host::ConfigurationStorageService::RECEIVER_NAME);
        EXPECT_NE(service, nullptr);
        return *static_cast<host::ConfigurationStorageService*>(service);
    }

    // A substring match is enough, so the tests pin the name a log line must mention and leave its
    // wording free.
    bool logged(const std::string& part) const {
        for (const auto& line : logLines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    TemporaryDirectory directory;
    // Members are built in the order they are declared, and the bridge's constructor takes the
    // queue, so the queue has to stay above the bridge.
    engine::MainThreadQueue queue;
    engine::HostBridge bridge;
    std::vector<std::string> logLines;
    std::shared_ptr<host::DesktopHost> desktop;
};

// STORE_URL is not in the fixture's settings file, so it has to come back as no value and not as
// an empty string. The empty log shows that asking for an absent key is not treated as a problem.
TEST_F(DesktopHostTest, BuildSettingsComeFromTheHostSettingsFile) {
    EXPECT_EQ(bridge.getBuildSetting("APP_VERSION"), "2.0.1");
    EXPECT_EQ(bridge.getBuildSetting("GA_SECRET_KEY"), "s3cret");
    EXPECT_FALSE(bridge.getBuildSetting("STORE_URL").has_value());
    EXPECT_TRUE(logLines.empty());
}

// The callback is registered under the receiver's own name, and the answer carries the same method
// name as the question.
TEST_F(DesktopHostTest, GameLoadStartTimeIsAnsweredOnTheMainThread) {
    std::optional<double> answered;
    bridge.addCallback("ndk-receiver-game", "getGameLoadStartTime",
                       [&](engine::Node*, const Value& parameters) {
                           answered = parameters.asValueMap().at("gameLoadStartTime").asDouble();
                       });
    bridge.sendMessage("getGameLoadStartTime", Value(), "ndk-receiver-game");
    // Still unanswered here, although sendMessage has returned: the host's reply sits in the queue
    // and the callback runs inside drain.
    EXPECT_FALSE(answered.has_value());
    queue.drain();
    ASSERT_TRUE(answered.has_value());
    const double nowMilliseconds = std::chrono::duration<double, std::milli>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
    // The time is in milliseconds since the epoch and must lie within the last minute. With a
    // clock at 1,000,000 ms, an answer above 940,000 and up to 1,000,000 passes; an answer in
    // seconds would fall far below the range.
    EXPECT_LE(*answered, nowMilliseconds);
    EXPECT_GT(*answered, nowMilliseconds - 60'000.0);
}

TEST_F(DesktopHostTest, LoadedConfigurationIsReadableByHostServices) {
    // Each entry covers one case: APP_VERSION is also in the settings file, STORE_URL is new,
    // RETRIES is a number that must be readable as the text "3", and BROKEN is a map, which has no
    // text form and must be dropped with a log line.
    ValueMap configuration{{"APP_VERSION", Value("1.9.0")},
                           {"STORE_URL", Value("https://store.example.invalid/app")},
                           {"RETRIES", Value(3)},
                           {"BROKEN", Value(ValueMap{{"x", Value(1)}})}};
    bridge.sendMessage("loadConfiguration", Value(configuration),
                       "ndk-receiver-configurationStorage-module");

    // The queue is not drained first, so the configuration must be stored by the time sendMessage
    // returns.
    auto& service = configurationService();
    // The game's own configuration wins over the host's defaults.
    EXPECT_EQ(service.getValue("APP_VERSION"), "1.9.0");
    EXPECT_EQ(service.getValue("STORE_URL"), "https://store.example.invalid/app");
    EXPECT_EQ(service.getValue("RETRIES"), "3");
    // This key was not sent by the game, so the value has to come from the host's settings file.
    EXPECT_EQ(service.getValue("GA_SECRET_KEY"), "s3cret");
    EXPECT_FALSE(service.getValue("BROKEN").has_value());
    // The game did not send this key. In the request test it names the receiver of an answer, so
    // finding it here would mean that routing data had been stored as configuration.
    EXPECT_FALSE(service.getValue("ndkIdentifier").has_value());
    EXPECT_TRUE(logged("BROKEN"));
}

TEST_F(DesktopHostTest, HostAsksTheGameForAKeyAndGetsTheAnswer) {
    // The game side as the configuration storage registers it: answer with all the request's
    // parameters plus "value", to the receiver named in the request.
    const ValueMap stored{{"STORE_URL", Value("https://store.example.invalid/app")}};
    bridge.addCallback("ConfigurationStorageHandlerSelector", "getValueForKeyNative",
                       [&](engine::Node*, const Value& parameters) {
                           // The request is copied because the answer adds to it. Returning its
                           // parameters unchanged also hands back whatever the host put in to
                           // recognise its own request.
                           ValueMap answer = parameters.asValueMap();
                           const std::string key = answer["key"].asString();
                           const auto found = stored.find(key);
                           // An unknown key is answered with an empty string and not with silence,
                           // so the host's waiting callback still runs.
                           answer["value"] = found == stored.end() ? Value("") : found->second;
                           bridge.sendMessage("getValueForKeyCallback", Value(answer),
                                              answer["ndkIdentifier"].asString());
                       });

    std::vector<std::string> answers;
    auto& service = configurationService();
    // Two requests are open at once, and each answer must reach its own callback. The second
    // callback adds "?", so its empty answer shows up as "?" and cannot be mistaken for a missing
    // or misdirected one.
    service.requestValueFromGame("STORE_URL", [&](std::string value) { answers.push_back(value); });
    service.requestValueFromGame("UNKNOWN",
                                 [&](std::string value) { answers.push_back("?" + value); });
    EXPECT_TRUE(answers.empty());
    // One drain is enough: it runs the game's callback, which sends the answer straight back to
    // the host, and the host then calls the waiting function.
    queue.drain();
    // The order matters too: answers arrive in the order the requests were made.
    EXPECT_EQ(answers, (std::vector<std::string>{"https://store.example.invalid/app", "?"}));

    // An answer nobody asked for is ignored, not crashed on.
    bridge.sendMessage("getValueForKeyCallback", Value(ValueMap{{"key", Value("STORE_URL")}}),
                       "ndk-receiver-configurationStorage-module");
    EXPECT_TRUE(logged("nobody asked"));
}

// The two messages fail at different stages. The first names a receiver that does not exist; the
// second reaches the game receiver, which exists but does not know the method. In each case the
// log must contain the name that could not be resolved.
TEST_F(DesktopHostTest, UnknownReceiversAndMethodsAreLogged) {
    bridge.sendMessage("showShareScreen", Value(), "ndk-receiver-nobody");
    EXPECT_TRUE(logged("ndk-receiver-nobody"));
    bridge.sendMessage("selfDestruct", Value(), "ndk-receiver-game");
    EXPECT_TRUE(logged("selfDestruct"));
}

// Both the class path and the method have to be known: the configuration module accepts
// "initialize" but refuses "explode", and an unknown or empty class path is refused even with
// "initialize".
TEST_F(DesktopHostTest, ModulesStartOnlyWhenTheHostHasThem) {
    EXPECT_TRUE(bridge.startHostModule(
        "com/tovalune/moduleconfigurationstorage/ModuleConfigurationStorage", "initialize", false));
    EXPECT_TRUE(
        bridge.startHostModule("com/tovalune/commonmodule/ModuleCommon", "initialize", false));
    EXPECT_FALSE(bridge.startHostModule(
        "com/tovalune/moduleconfigurationstorage/ModuleConfigurationStorage", "explode", false));
    EXPECT_TRUE(bridge.startHostModule("com/tovalune/moduleads/ModuleAds", "initialize", false));
    EXPECT_FALSE(
        bridge.startHostModule("com/tovalune/modulenobody/ModuleNobody", "initialize", false));
    EXPECT_FALSE(bridge.startHostModule("", "initialize", false));
}

// The fixture does not create the "user" directory, so the host has to make it before it can store
// the identifier. The file holds the identifier followed by one newline.
TEST_F(DesktopHostTest, DeviceIdentifierIsKeptInTheWritableDirectory) {
    const auto information = bridge.getDeviceInformation();
    EXPECT_TRUE(host::isValidDeviceIdentifier(information.uniqueIdentifier));
    EXPECT_FALSE(information.osVersion.empty());
    EXPECT_EQ(readFile(directory.path() / "user" / host::DEVICE_IDENTIFIER_FILE_NAME),
              information.uniqueIdentifier + "\n");

    // The next start of the game: a new host on the same directory.
    host::DesktopHostOptions options;
    options.writableDirectory = directory.path() / "user";
    // The first host is still alive, but the new one gets only the same directory and callback
    // channel, so an equal identifier has to come from the stored file.
    auto nextRun = host::createDesktopHost(options, bridge.getCallbackChannel());
    EXPECT_EQ(nextRun->getDeviceInformation().uniqueIdentifier, information.uniqueIdentifier);
}

TEST(DesktopHostSettings, ABrokenSettingsFileIsReportedAndTheHostStillRuns) {
    TemporaryDirectory directory;
    writeFile(directory.path() / "Configurations.plist", "<plist><dict><key>");
    // Declared before the bridge, so the lines the log function refers to outlive the bridge and
    // the host it holds.
    std::vector<std::string> lines;
    engine::MainThreadQueue queue;
    engine::HostBridge bridge(queue);
    host::DesktopHostOptions options;
    options.settingsFile = directory.path() / "Configurations.plist";
    options.log = [&](const std::string& line) { lines.push_back(line); };
    bridge.setHost(host::createDesktopHost(options, bridge.getCallbackChannel()));
    // Exactly one line after start-up, which is the report about the cut-off settings file.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Configurations.plist"), std::string::npos);
    EXPECT_FALSE(bridge.getBuildSetting("APP_VERSION").has_value());
    // Without a writable directory there is no identifier, and that is said.
    EXPECT_EQ(bridge.getDeviceInformation().uniqueIdentifier, "");
    // The second line comes from asking for the device information. The build setting lookup in
    // between must not add a line of its own.
    EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
