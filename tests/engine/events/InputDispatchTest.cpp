/*
 * Covers keyboard and touch dispatch, where a listener can cut the chain short. A key event stops
 * when a handler calls stopPropagation(). A touch is offered by priority when it begins; a
 * listener that returns true claims it and receives that finger's later moves, end or cancel, and
 * if it also swallows, listeners behind it are not offered the touch. The tests write each handler
 * call to a shared log and compare the complete sequence, so an extra call fails as surely as a
 * missing one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"

namespace {

using engine::EventDispatcher;
using engine::EventKeyboard;
using engine::EventTouch;
using engine::KeyCode;
using engine::Touch;
using engine::TouchListener;
using engine::Vec2;

class InputDispatchTest : public testing::Test {
protected:
    // Builds a listener that logs its handler calls under the given name. claim is the answer
    // given to a beginning touch, and swallow takes effect only together with a claim.
    TouchListener recorder(const std::string& name, bool claim, bool swallow) {
        TouchListener listener;
        listener.swallowTouches = swallow;
        // The name is copied into each handler because the listener is used long after this call
        // has returned.
        listener.onTouchBegan = [this, name, claim](Touch&, EventTouch&) {
            log.push_back(name + " began");
            return claim;
        };
        listener.onTouchMoved = [this, name](Touch&, EventTouch&) {
            log.push_back(name + " moved");
        };
        listener.onTouchEnded = [this, name](Touch&, EventTouch&) {
            log.push_back(name + " ended");
        };
        listener.onTouchCancelled = [this, name](Touch&, EventTouch&) {
            log.push_back(name + " cancelled");
        };
        return listener;
    }

    EventDispatcher dispatcher;
    std::vector<std::string> log;
};

TEST_F(InputDispatchTest, KeysGoByPriorityUntilAListenerStopsThem) {
    auto add = [&](const std::string& name, int priority, bool stop) {
        engine::KeyboardListener listener;
        // Only the release handler is set; the press handler stays empty, and the dispatcher has
        // to skip it.
        listener.onKeyReleased = [this, name, stop](KeyCode, EventKeyboard& event) {
            log.push_back(name);
            if (stop) {
                event.stopPropagation();
            }
        };
        return dispatcher.addKeyboardListener(listener, priority);
    };
    add("late", 3, false);
    const auto stopper = add("stopper", 2, true);
    add("early", -1, false);
    dispatcher.dispatchKeyboardEvent(KeyCode::Back, true);  // nobody handles presses
    dispatcher.dispatchKeyboardEvent(KeyCode::Back, false);
    // The order is -1, 2, 3, so "stopper" keeps the event from "late"; once it is removed, "late"
    // is reached.
    EXPECT_EQ(log, (std::vector<std::string>{"early", "stopper"}));
    log.clear();
    dispatcher.removeEventListener(stopper);
    dispatcher.dispatchKeyboardEvent(KeyCode::Back, false);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late"}));
}

TEST_F(InputDispatchTest, ListenerRemovedInsideAHandlerIsNotCalledAgain) {
    engine::ListenerId second = 0;
    TouchListener first = recorder("first", false, false);
    first.onTouchBegan = [&](Touch&, EventTouch&) {
        log.push_back("first began");
        // Captured by reference: second is still 0 when this handler is built and gets its real id
        // before the touch is dispatched. The removed listener was next in line for this very
        // touch.
        dispatcher.removeEventListener(second);
        return false;
    };
    dispatcher.addTouchListener(first, 1);
    second = dispatcher.addTouchListener(recorder("second", true, false), 2);
    dispatcher.dispatchTouchBegan(1, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"first began"}));
    EXPECT_EQ(dispatcher.getListenerCount(), 1u);
}

TEST_F(InputDispatchTest, ListenerAddedInsideAHandlerJoinsFromTheNextTouch) {
    TouchListener adder = recorder("adder", false, false);
    bool added = false;
    adder.onTouchBegan = [&](Touch&, EventTouch&) {
        log.push_back("adder began");
        if (!added) {
            added = true;
            // Priority 5 puts the new listener behind the running one, where a walk over the live
            // list would reach it during this same touch.
            dispatcher.addTouchListener(recorder("new", false, false), 5);
        }
        return false;
    };
    dispatcher.addTouchListener(adder, 1);
    dispatcher.dispatchTouchBegan(1, Vec2());
    // The end is logged by nobody because "adder" declined touch 1. It does free the finger before
    // the next touch begins.
    dispatcher.dispatchTouchEnded(1, Vec2());
    dispatcher.dispatchTouchBegan(2, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"adder began", "adder began", "new began"}));
}

TEST_F(InputDispatchTest, DisabledListenersHearNothingAndSwallowingCanBeSwitched) {
    const auto top = dispatcher.addTouchListener(recorder("top", true, true), 1);
    dispatcher.addTouchListener(recorder("below", true, false), 2);
    dispatcher.dispatchTouchBegan(1, Vec2());
    dispatcher.dispatchTouchEnded(1, Vec2());
    // Swallowing is read when a touch begins, so the change applies from touch 2 on.
    dispatcher.setSwallowTouches(top, false);
    dispatcher.dispatchTouchBegan(2, Vec2());
    dispatcher.dispatchTouchEnded(2, Vec2());
    dispatcher.setEnabled(top, false);
    dispatcher.dispatchTouchBegan(3, Vec2());
    // Touch 1 is swallowed by "top"; touch 2 reaches both listeners, begin and end alike; touch 3
    // reaches only "below", because "top" is disabled.
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "top ended", "top began", "below began",
                                             "top ended", "below ended", "below began"}));
}

TEST_F(InputDispatchTest, CancelReachesTheClaimersAndForgetsTheTouch) {
    dispatcher.addTouchListener(recorder("claimer", true, false), 1);
    dispatcher.addTouchListener(recorder("decliner", false, false), 2);
    dispatcher.dispatchTouchBegan(4, Vec2(1, 1));
    // A second begin for a finger already down is not offered again: the claimer gets a move, and
    // the decliner gets nothing.
    dispatcher.dispatchTouchBegan(4, Vec2(2, 2));  // already down: taken as a move
    dispatcher.dispatchTouchCancelled(4, Vec2(2, 2));
    // The cancel has already forgotten touch 4, so this end finds no claimers and adds nothing to
    // the log.
    dispatcher.dispatchTouchEnded(4, Vec2(2, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"claimer began", "decliner began", "claimer moved",
                                             "claimer cancelled"}));
    EXPECT_EQ(dispatcher.getTouchesDown(), 0u);
}

TEST_F(InputDispatchTest, TwoFingersAreTrackedSeparately) {
    dispatcher.addTouchListener(recorder("l", true, false), 1);
    dispatcher.dispatchTouchBegan(1, Vec2());
    dispatcher.dispatchTouchBegan(2, Vec2());
    // Ending finger 1 must leave the claim on finger 2 intact, or the move below would be lost.
    dispatcher.dispatchTouchEnded(1, Vec2());
    EXPECT_EQ(dispatcher.getTouchesDown(), 1u);
    dispatcher.dispatchTouchMoved(2, Vec2(3, 3));
    EXPECT_EQ(log, (std::vector<std::string>{"l began", "l began", "l ended", "l moved"}));
}

TEST_F(InputDispatchTest, RemoveAllClearsInputListenersToo) {
    dispatcher.addTouchListener(recorder("t", true, false), 1);
    dispatcher.addKeyboardListener(engine::KeyboardListener{}, 1);
    dispatcher.addCustomEventListener(
        "E", [](engine::EventCustom&) {}, 1);
    // The count takes in touch, keyboard and custom listeners alike.
    EXPECT_EQ(dispatcher.getListenerCount(), 3u);
    dispatcher.removeAllEventListeners();
    EXPECT_EQ(dispatcher.getListenerCount(), 0u);
    dispatcher.dispatchTouchBegan(1, Vec2());
    EXPECT_TRUE(log.empty());
}

}  // namespace
