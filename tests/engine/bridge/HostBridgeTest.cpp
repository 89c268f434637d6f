/*
 * Exercises the two-way link between the engine and the phone host. Outgoing messages and queries
 * go straight from the bridge to the host object set on it. Answers come back through a
 * HostCallbackChannel, which may be called on another thread: it posts to the MainThreadQueue, and
 * the registered callbacks run when the main thread drains that queue. The last tests cover
 * lifetime: the channel can outlive the bridge, after which calls are refused and answers still
 * queued are dropped.
 */
#include "engine/bridge/HostBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using engine::HostBridge;
using engine::Value;
using engine::ValueMap;

// The host side as a phone host would see it: every message it was handed.
class RecordingHost : public engine::IHostApplication {
public:
    void receiveMessage(const engine::HostMessage& message) override {
        messages.push_back(message);
    }
    // Accepts a single class path, so the tests can tell a true or false that came from the host
    // from a fixed answer of the bridge.
    bool startModule(const std::string& classPath, const std::string&, bool) override {
        return classPath == "com/example/Known";
    }
    engine::HostDeviceInformation getDeviceInformation() override {
        return {"Maker", "M1", "id", "OS"};
    }
    std::optional<std::string> getBuildSetting(const std::string& key) override {
        if (key == "APP_VERSION") {
            return "1.2.3";
        }
        return std::nullopt;
    }

    std::vector<engine::HostMessage> messages;
};

class HostBridgeTest : public ::testing::Test {
protected:
    // The bridge works on the fixture's queue, so queue must be declared before bridge: members
    // are built in declaration order and destroyed in reverse.
    HostBridgeTest() : bridge(queue) { bridge.setHost(host); }

    engine::MainThreadQueue queue;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    HostBridge bridge;
};

TEST_F(HostBridgeTest, MessageReachesHostWithParametersAndReceiver) {
    ValueMap parameters;
    parameters["network"] = Value("AppLovin");
    parameters["reward"] = Value(25);
    bridge.sendMessage("showVideoAd", Value(parameters), "ndk-receiver-ads-module");

    ASSERT_EQ(host->messages.size(), 1u);
    const auto& message = host->messages[0];
    EXPECT_EQ(message.methodName, "showVideoAd");
    EXPECT_EQ(message.receiver, "ndk-receiver-ads-module");
    EXPECT_EQ(message.parameters.at("network"), Value("AppLovin"));
    EXPECT_EQ(message.parameters.at("reward"), Value(25));
    // The receiver travels twice, as a field of the message and as an extra parameter, which is
    // why two parameters sent become three received.
    EXPECT_EQ(message.parameters.at("ndkIdentifier"), Value("ndk-receiver-ads-module"));
    EXPECT_EQ(message.parameters.size(), 3u);
}

TEST_F(HostBridgeTest, MessageWithoutParametersCarriesOnlyTheReceiver) {
    bridge.sendMessage("removeSplashScreen", Value(), "ndk-receiver-game");
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].parameters,
              (ValueMap{{"ndkIdentifier", Value("ndk-receiver-game")}}));
}

TEST_F(HostBridgeTest, ReceiverNameWinsOverAParameterOfTheSameName) {
    // A reply forwards the asker's parameters, which already hold an ndkIdentifier.
    ValueMap parameters{{"ndkIdentifier", Value("someone-else")}, {"key", Value("APP_VERSION")}};
    // The receiver argument replaces the forwarded value; otherwise the reply would carry the
    // address of somebody other than the asker.
    bridge.sendMessage("getValueForKeyCallback", Value(parameters), "host-asker");
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].parameters.at("ndkIdentifier"), Value("host-asker"));
}

TEST_F(HostBridgeTest, MessagesThatCannotBeDeliveredAreDropped) {
    // A message needs a method name, with or without parameters.
    bridge.sendMessage("", Value(ValueMap{{"a", Value(1)}}), "ndk-receiver-game");
    bridge.sendMessage("", Value(), "ndk-receiver-game");
    // Parameters must be a map or a null Value. A number or a list has no names to deliver its
    // content under, so the whole message is dropped rather than sent without them.
    bridge.sendMessage("postCustomEvent", Value(3), "ndk-receiver-analytics-module");
    bridge.sendMessage("postCustomEvent", Value(engine::ValueVector{Value(1)}),
                       "ndk-receiver-analytics-module");
    EXPECT_TRUE(host->messages.empty());

    // A dropped message leaves the bridge working: the next valid one still arrives.
    bridge.sendMessage("removeSplashScreen", Value(), "ndk-receiver-game");
    EXPECT_EQ(host->messages.size(), 1u);
}

TEST_F(HostBridgeTest, WithoutAHostMessagesAreDroppedAndQueriesAnswerEmpty) {
    // This second bridge shares the queue but gets no setHost(), so each query has to fall back to
    // false, an empty field or an empty optional.
    HostBridge lonely(queue);
    lonely.sendMessage("removeSplashScreen", Value(), "ndk-receiver-game");
    EXPECT_FALSE(lonely.startHostModule("com/example/Known", "initialize", false));
    EXPECT_EQ(lonely.getDeviceInformation().uniqueIdentifier, "");
    EXPECT_FALSE(lonely.getBuildSetting("APP_VERSION").has_value());
}

TEST_F(HostBridgeTest, PlatformCallsReachTheHost) {
    EXPECT_TRUE(bridge.startHostModule("com/example/Known", "initialize", false));
    EXPECT_FALSE(bridge.startHostModule("com/example/Unknown", "initialize", false));
    EXPECT_FALSE(bridge.startHostModule("", "initialize", true));
    EXPECT_EQ(bridge.getDeviceInformation().manufacturer, "Maker");
    EXPECT_EQ(bridge.getBuildSetting("APP_VERSION"), "1.2.3");
    EXPECT_FALSE(bridge.getBuildSetting("MISSING").has_value());
}

TEST_F(HostBridgeTest, CallbacksRunInRegistrationOrderAcrossGroupsWithTargetAndParameters) {
    std::vector<std::string> calls;
    // Used purely as a tag to compare against. The address points at no real node, so nothing may
    // dereference it.
    auto* target = reinterpret_cast<engine::Node*>(0x1000);
    bridge.addCallback(
        "IAPHandler", "onPurchase",
        [&](engine::Node* node, const Value& parameters) {
            EXPECT_EQ(node, target);
            calls.push_back("iap:" + parameters.asValueMap().at("id").asString());
        },
        target);
    // Registered without a target, so the callback is handed null.
    bridge.addCallback("AdsSelector", "onPurchase", [&](engine::Node* node, const Value&) {
        EXPECT_EQ(node, nullptr);
        calls.push_back("ads");
    });
    bridge.addCallback("AdsSelector", "other",
                       [&](engine::Node*, const Value&) { calls.push_back("other"); });
    // Never merged: a second registration means a second call.
    bridge.addCallback("IAPHandler", "onPurchase",
                       [&](engine::Node*, const Value&) { calls.push_back("iap-again"); });

    // Callbacks are looked up by event name across groups: with "IAPHandler" and "AdsSelector"
    // both listening to "onPurchase", the order is the order of registration, not group by group.
    // "other" stays silent.
    bridge.getCallbackChannel().call("onPurchase", Value(ValueMap{{"id", Value("coins_1")}}));
    EXPECT_TRUE(calls.empty()) << "answers arrive later, on the main thread's drain";
    // One call through the channel is one queued task, however many callbacks it fans out to: 1
    // drained here, 3 callbacks run.
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"iap:coins_1", "ads", "iap-again"}));
    EXPECT_EQ(bridge.getCallbackCount("onPurchase"), 3u);
}

TEST_F(HostBridgeTest, CallbackWithoutRegistrationIsHarmless) {
    bridge.getCallbackChannel().call("nobodyListens", Value());
    // The answer is still queued and drained; it simply finds no callback to run.
    EXPECT_EQ(queue.drain(), 1u);
}

TEST_F(HostBridgeTest, RegistrationAddedDuringDeliveryRunsFromTheNextCall) {
    int late = 0;
    int early = 0;
    bridge.addCallback("g", "tick", [&](engine::Node*, const Value&) {
        ++early;
        // Adds just once, during the first delivery. The list grows while it is being walked, yet
        // the newcomer must wait: the first call runs 1 callback, the second runs 2.
        if (early == 1) {
            bridge.addCallback("g", "tick", [&](engine::Node*, const Value&) { ++late; });
        }
    });
    // invokeCallback() delivers at once on the calling thread, without the queue, and returns how
    // many callbacks ran.
    EXPECT_EQ(bridge.invokeCallback("tick", Value()), 1u);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(bridge.invokeCallback("tick", Value()), 2u);
    EXPECT_EQ(late, 1);
}

TEST_F(HostBridgeTest, RemovedGroupStopsEvenInTheMiddleOfADelivery) {
    std::vector<std::string> calls;
    bridge.addCallback("Menu", "closed", [&](engine::Node*, const Value&) {
        calls.push_back("menu");
        // Popup is registered later and so would run next. Its removal has to take effect within
        // the running delivery, because a group's owner may be gone once the group is removed.
        bridge.removeCallbackGroup("Popup");
    });
    bridge.addCallback("Popup", "closed",
                       [&](engine::Node*, const Value&) { calls.push_back("popup"); });
    bridge.invokeCallback("closed", Value());
    EXPECT_EQ(calls, (std::vector<std::string>{"menu"}));
    EXPECT_EQ(bridge.getCallbackCount("closed"), 1u);
}

TEST_F(HostBridgeTest, AnswersFromOtherThreadsRunOnTheMainThreadExactlyOnce) {
    constexpr int THREADS = 8;
    constexpr int CALLS_PER_THREAD = 250;
    const auto mainThread = std::this_thread::get_id();
    // A multiset keeps duplicates, so an answer delivered twice shows up as a count of 2 and a
    // lost one as 0. It needs no lock because the callback runs inside drain() on the main thread.
    std::multiset<int> seen;
    bool allOnMainThread = true;
    bridge.addCallback("g", "answer", [&](engine::Node*, const Value& parameters) {
        allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
        seen.insert(parameters.asValueMap().at("n").asInt());
    });

    const engine::HostCallbackChannel channel = bridge.getCallbackChannel();
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < CALLS_PER_THREAD; ++i) {
                // Gives each answer its own number: thread 2 sends 500 to 749, and the 8 threads
                // together cover 0 to 1999 without overlap.
                channel.call("answer", Value(ValueMap{{"n", Value(t * CALLS_PER_THREAD + i)}}));
            }
            ++finished;
        });
    }
    // The main thread keeps draining while the host answers, as the frame loop does.
    while (finished.load() < THREADS) {
        queue.drain();
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The loop can end with answers still queued, posted after its last drain. Once the threads
    // are joined nothing more is posted, so draining here collects the rest.
    queue.drain();
    queue.drain();

    EXPECT_TRUE(allOnMainThread);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(THREADS * CALLS_PER_THREAD));
    for (int n = 0; n < THREADS * CALLS_PER_THREAD; ++n) {
        EXPECT_EQ(seen.count(n), 1u) << n;
    }
}

TEST(HostBridgeLifetime, AnswersAfterTheBridgeIsGoneAreDropped) {
    engine::MainThreadQueue queue;
    int calls = 0;
    // Declared outside the inner scope so that it outlives the bridge; a default-constructed
    // channel is connected to nothing and refuses calls.
    engine::HostCallbackChannel channel;
    {
        HostBridge bridge(queue);
        bridge.addCallback("g", "late", [&](engine::Node*, const Value&) { ++calls; });
        channel = bridge.getCallbackChannel();
        // True means accepted into the queue, not delivered. The queued task must notice on the
        // later drain that the bridge has gone.
        EXPECT_TRUE(channel.call("late", Value()));  // queued, bridge closes before the drain
    }
    EXPECT_FALSE(channel.call("late", Value()));
    queue.drain();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(engine::HostCallbackChannel().call("late", Value()));
}

}  // namespace

namespace {

TEST(HostBridgeInCharge, TheLatestLiveBridgeIsInCharge) {
    engine::MainThreadQueue queue;
    // Remembers whatever was in charge beforehand, so that the final check also holds when that
    // was not null.
    engine::HostBridge* before = engine::HostBridge::getInstance();
    {
        engine::HostBridge outer(queue);
        EXPECT_EQ(engine::HostBridge::getInstance(), &outer);
        {
            engine::HostBridge inner(queue);
            EXPECT_EQ(engine::HostBridge::getInstance(), &inner);
        }
        // Closing the inner bridge hands the role back to the one created before it, which is
        // still alive.
        EXPECT_EQ(engine::HostBridge::getInstance(), &outer);
    }
    EXPECT_EQ(engine::HostBridge::getInstance(), before);
}

TEST(HostBridgeLifetime, HostThreadsStillAnsweringWhileTheBridgeCloses) {
    // The queue goes right after the bridge: no host thread may post to it once the bridge is
    // gone, even one that was in the middle of answering.
    auto queue = std::make_unique<engine::MainThreadQueue>();
    // Both objects are held by pointer so the test can destroy them at chosen moments, the bridge
    // first because it works on the queue.
    auto bridge = std::make_unique<engine::HostBridge>(*queue);
    int calls = 0;
    bridge->addCallback("g", "busy", [&](engine::Node*, const engine::Value&) { ++calls; });
    const engine::HostCallbackChannel channel = bridge->getCallbackChannel();
    std::atomic<bool> stop{false};
    // Atomic because four threads add to it; calls can stay a plain int since it changes only
    // while this thread drains.
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                if (!channel.call("busy", engine::Value())) {
                    ++refused;
                }
            }
        });
    }
    // Waits for a backlog so that the drain below has something to deliver; without it, delivered
    // could be 0 on a slow start.
    while (queue->pending() < 100) {
        std::this_thread::yield();
    }
    queue->drain();
    const int delivered = calls;
    // Closes the bridge while the four threads are in full swing. A call racing with this either
    // gets in before the close or is refused.
    bridge.reset();
    queue->drain();  // whatever was posted before the close is dropped, not delivered
    EXPECT_EQ(calls, delivered);
    // The threads keep calling: each call from now on is refused. Stopping them only once one
    // was keeps the check from depending on how the threads were scheduled.
    while (refused.load() == 0) {
        std::this_thread::yield();
    }
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_GT(refused.load(), 0);
    queue.reset();
    EXPECT_GT(delivered, 0);
}

}  // namespace
