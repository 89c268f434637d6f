/*
 * Checks that an answer given by a host service on its own thread reaches the game on the main
 * thread, in the next frame. The game's message goes through the bridge to the service, whose
 * worker calls back into the game; the call waits in the director's main thread queue until step
 * runs it. The bridge must therefore be built on the director's queue, and the service added to
 * the host before the message is sent.
 */
#include <gtest/gtest.h>

#include <thread>

#include "HostTestSupport.h"
#include "engine/bridge/HostBridge.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/DesktopHost.h"

namespace {

// A host service that answers from a thread of its own, as a store or ad network does.
class ThreadedAnswerService : public host::IHostService {
public:
    explicit ThreadedAnswerService(const host::HostContext& context) : m_context(context) {}
    // Destroying a std::thread that is still joinable ends the program, so a worker that nobody
    // joined is waited for here.
    ~ThreadedAnswerService() override {
        if (m_worker.joinable()) {
            m_worker.join();
        }
    }

    std::string getReceiverName() const override { return "ndk-receiver-test-module"; }
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override {
        // Returning false tells the caller that this service does not know the method.
        if (methodName != "askLater") {
            return false;
        }
        // Copied before the thread starts, because parameters is a reference that may be gone by
        // the time the worker reads it.
        const engine::Value echo = parameters.at("echo");
        m_worker = std::thread([this, echo] {
            m_context.game.call("answered", engine::Value(engine::ValueMap{{"echo", echo}}));
        });
        return true;
    }
    void join() { m_worker.join(); }

private:
    // A reference and not a copy, so the host that owns the context must outlive the service and
    // its worker.
    const host::HostContext& m_context;
    std::thread m_worker;
};

TEST(FrameLoopDelivery, HostAnswersFromAnotherThreadArriveInTheNextFrame) {
    engine::Director director;
    director.runWithScene(engine::Scene::create());
    engine::HostBridge bridge(director.getMainThreadQueue());
    auto desktop = host::createDesktopHost({}, bridge.getCallbackChannel());
    auto service = std::make_unique<ThreadedAnswerService>(desktop->getContext());
    // Kept before ownership moves to the host, because the test still has to join the worker.
    ThreadedAnswerService* threaded = service.get();
    ASSERT_TRUE(desktop->addService(std::move(service)));
    bridge.setHost(desktop);

    const auto mainThread = std::this_thread::get_id();
    int answers = 0;
    bridge.addCallback("TestSelector", "answered",
                       [&](engine::Node*, const engine::Value& parameters) {
                           EXPECT_EQ(std::this_thread::get_id(), mainThread);
                           EXPECT_EQ(parameters.asValueMap().at("echo"), engine::Value(7));
                           ++answers;
                       });
    bridge.sendMessage("askLater", engine::Value(engine::ValueMap{{"echo", engine::Value(7)}}),
                       "ndk-receiver-test-module");
    // Once the worker has finished, its answer has been handed over. Zero answers after this point
    // proves that the call is queued, not that the thread was slow.
    threaded->join();
    EXPECT_EQ(answers, 0);
    director.step(1.0f / 60.0f);
    EXPECT_EQ(answers, 1);
    // A second frame must not deliver the same answer again.
    director.step(1.0f / 60.0f);
    EXPECT_EQ(answers, 1);
}

}  // namespace
