// Device information and module start through the bridge, answered by the real desktop host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/bridge/HostBridge.h"
#include "engine/threading/MainThreadQueue.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "host/DesktopHost.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;

// Runs two starts over one folder. Queue, bridge and host are built anew in each round, so only
// the folder can carry the identifier from the first to the second.
TEST(DeviceInformationThroughTheHost, StableIdentifierAndTheSystemsDescription) {
    const fs::path folder = fs::temp_directory_path() / ("device-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string identifier;
    for (int start = 0; start < 2; ++start) {
        engine::MainThreadQueue queue;
        engine::HostBridge bridge(queue);
        host::DesktopHostOptions options;
        options.writableDirectory = folder;
        options.log = [](const std::string&) {};
        // The host must be set before the queries below, since they are answered through the
        // bridge.
        bridge.setHost(host::createDesktopHost(options, bridge.getCallbackChannel()));

        const std::string id = CommonModuleUtils::getDeviceUniqueIdentifier();
        EXPECT_EQ(id.size(), 36u) << id;
        if (start == 0) {
            identifier = id;
        } else {
            EXPECT_EQ(id, identifier) << "the same user on the next start";
        }
        const std::string os = CommonModuleUtils::getDeviceOSVersion();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(os.rfind("android ", 0), 0u) << os;
        EXPECT_FALSE(CommonModuleUtils::getDeviceModel().empty());
        EXPECT_TRUE(CommonModuleUtils::setupHostModule("com/tovalune/commonmodule/ModuleCommon",
                                                       "initialize", false));
        // A class the host does not know gives false instead of a crash, and so does an empty
        // class name, even with the last argument true.
        EXPECT_FALSE(
            CommonModuleUtils::setupHostModule("com/example/Missing", "initialize", false));
        EXPECT_FALSE(CommonModuleUtils::setupHostModule("", "initialize", true));
    }
    fs::remove_all(folder);
}

TEST(DeviceInformationWithoutAHost, EveryAnswerIsEmpty) {
    // Makes sure that no bridge from an earlier test is still registered; it could answer and hide
    // the empty results expected here.
    ASSERT_EQ(engine::HostBridge::getInstance(), nullptr);
    EXPECT_EQ(CommonModuleUtils::getDeviceUniqueIdentifier(), "");
    EXPECT_EQ(CommonModuleUtils::getDeviceOSVersion(), "");
    EXPECT_FALSE(CommonModuleUtils::setupHostModule("com/tovalune/commonmodule/ModuleCommon",
                                                    "initialize", false));
}

TEST(ConnectivityProbe, TrueForAnAnsweringServerFalseForNoneOrNoAddress) {
    test_support::LoopbackHttpServer server;
    // Status 204 comes without a body, so the probe may not demand one.
    server.setRoute("/generate_204", test_support::HttpRoute{204, ""});
    EXPECT_TRUE(CommonModuleUtils::isInternetAvailable(server.url("/generate_204"),
                                                       std::chrono::seconds(5)));
    // Any answer means the network is there, whatever its status.
    EXPECT_TRUE(
        CommonModuleUtils::isInternetAvailable(server.url("/missing"), std::chrono::seconds(5)));
    // Nothing listens on this port, so the connection fails and no status arrives at all.
    EXPECT_FALSE(CommonModuleUtils::isInternetAvailable(
        "http://127.0.0.1:" + std::to_string(test_support::LoopbackHttpServer::unusedPort()) + "/",
        std::chrono::seconds(5)));
    // With no address there is nothing to ask, and the result is false just as for an unreachable
    // server.
    EXPECT_FALSE(CommonModuleUtils::isInternetAvailable("", std::chrono::seconds(1)));
}

}  // namespace
