/*
 * Covers custom events: named posts delivered synchronously to listeners in ascending priority,
 * with registration order breaking ties. Most of the tests change the listener list from inside a
 * handler, since a dispatch has to survive that: removals count at once, additions from the next
 * post. The last test targets the quick filter that skips names nobody listens to; it may let an
 * unheard name through but must not block a heard one.
 */
#include "engine/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::EventCustom;
using engine::EventDispatcher;

TEST(EventDispatcher, CallsListenersByPriorityThenRegistrationOrder) {
    EventDispatcher dispatcher;
    std::string calls;
    dispatcher.addCustomEventListener("E", [&](EventCustom&) { calls += "b2"; }, 2);
    dispatcher.addCustomEventListener("E", [&](EventCustom&) { calls += "a1"; }, 1);
    dispatcher.addCustomEventListener("E", [&](EventCustom&) { calls += "c2"; }, 2);
    // Negative priorities are allowed and run ahead of the rest, although this listener was
    // registered after them. b2 precedes c2 because it was added first.
    dispatcher.addCustomEventListener("E", [&](EventCustom&) { calls += "z0"; }, -5);
    dispatcher.addCustomEventListener("Other", [&](EventCustom&) { calls += "x"; }, 1);

    dispatcher.dispatchCustomEvent("E");
    EXPECT_EQ(calls, "z0a1b2c2");
}

TEST(EventDispatcher, DeliversPayloadSynchronouslyAndValuePayloadsRoundTrip) {
    EventDispatcher dispatcher;
    int seen = 0;
    std::intptr_t value = 0;
    dispatcher.addCustomEventListener(
        "Record", [&](EventCustom& e) { seen = *static_cast<int*>(e.getUserData()); }, 1);
    dispatcher.addCustomEventListener(
        "Value", [&](EventCustom& e) { value = engine::payloadToValue(e.getUserData()); }, 1);

    // A local variable is enough as payload because delivery ends before dispatchCustomEvent()
    // returns; a handler must not keep the pointer.
    int record = 42;
    dispatcher.dispatchCustomEvent("Record", &record);
    EXPECT_EQ(seen, 42);  // already delivered when the post returns
    // Here the number itself travels in the pointer, so the handler must convert it back and not
    // dereference it.
    dispatcher.dispatchCustomEvent("Value", engine::payloadFromValue(100));
    EXPECT_EQ(value, 100);
}

TEST(EventDispatcher, PostingWithNobodyListeningIsHarmless) {
    EventDispatcher dispatcher;
    dispatcher.dispatchCustomEvent("LEVEL_SELECTED");
    dispatcher.dispatchCustomEvent("LEVEL_BUTTON_DOWNLOAD_EVENT", nullptr);
    EXPECT_FALSE(dispatcher.hasCustomEventListeners("LEVEL_SELECTED"));
}

TEST(EventDispatcher, ListenerCanRemoveItselfAndOthersDuringDispatch) {
    EventDispatcher dispatcher;
    std::vector<std::string> calls;
    // Declared before the handlers because they capture these by reference; the real ids are
    // filled in before the first post.
    engine::ListenerId self = 0, later = 0;
    self = dispatcher.addCustomEventListener(
        "E",
        [&](EventCustom&) {
            calls.push_back("self");
            dispatcher.removeEventListener(self);
            dispatcher.removeEventListener(later);
        },
        1);
    later = dispatcher.addCustomEventListener("E", [&](EventCustom&) { calls.push_back("later"); },
                                              2);
    dispatcher.addCustomEventListener("E", [&](EventCustom&) { calls.push_back("last"); }, 3);

    // In the first post "self" removes itself and "later" before the latter's turn, leaving
    // "last"; the second post finds only "last".
    dispatcher.dispatchCustomEvent("E");
    dispatcher.dispatchCustomEvent("E");
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "last", "last"}));
    EXPECT_EQ(dispatcher.getListenerCount(), 1u);
}

TEST(EventDispatcher, ListenerAddedDuringDispatchJoinsFromTheNextPost) {
    EventDispatcher dispatcher;
    int added = 0;
    bool once = false;
    dispatcher.addCustomEventListener(
        "E",
        [&](EventCustom&) {
            if (!once) {
                once = true;
                // Priority 0 sorts ahead of the running listener's 1, so the insertion shifts the
                // list under the dispatch. That must neither call the new listener now nor run the
                // current one twice.
                dispatcher.addCustomEventListener("E", [&](EventCustom&) { ++added; }, 0);
            }
        },
        1);
    dispatcher.dispatchCustomEvent("E");
    EXPECT_EQ(added, 0);
    dispatcher.dispatchCustomEvent("E");
    EXPECT_EQ(added, 1);
}

TEST(EventDispatcher, NestedDispatchOfTheSameEventSeesAllListeners) {
    EventDispatcher dispatcher;
    int depth = 0, calls = 0;
    dispatcher.addCustomEventListener(
        "E",
        [&](EventCustom&) {
            ++calls;
            // Only the outermost call nests. The count goes 1 in the outer post, 2 and 3 in the
            // inner one, then 4 when the outer post resumes with the second listener.
            if (depth++ == 0) {
                dispatcher.dispatchCustomEvent("E");
            }
        },
        1);
    dispatcher.addCustomEventListener("E", [&](EventCustom&) { ++calls; }, 2);
    dispatcher.dispatchCustomEvent("E");
    EXPECT_EQ(calls, 4);
}

TEST(EventDispatcher, RemovingAnUnknownOrRemovedListenerIsANoOp) {
    EventDispatcher dispatcher;
    auto id = dispatcher.addCustomEventListener("E", [](EventCustom&) {}, 1);
    dispatcher.removeEventListener(id);
    dispatcher.removeEventListener(id);
    // An id that was not handed out is ignored just like one already removed, so callers may
    // remove without checking first.
    dispatcher.removeEventListener(9999);
    EXPECT_EQ(dispatcher.getListenerCount(), 0u);
}

// The cheap "anyone listening?" filter must never hide a live listener, whatever names share
// its bits and however listeners come and go (also from inside a post).
TEST(EventDispatcher, UnheardNamesAreSkippedButHeardOnesAlwaysArrive) {
    EventDispatcher dispatcher;
    int heard = 0;
    auto count = [&](EventCustom&) { ++heard; };
    // Same length and middle character: one filter bit for both.
    const engine::ListenerId twin = dispatcher.addCustomEventListener("AxB", count, 1);
    dispatcher.addCustomEventListener("CxD", count, 1);
    dispatcher.dispatchCustomEvent("ExF");  // passes the filter, found by nobody
    EXPECT_EQ(heard, 0);
    // The twins share a bit, so removing one must not clear it while the other still listens;
    // otherwise "CxD" would go unheard.
    dispatcher.removeEventListener(twin);
    dispatcher.dispatchCustomEvent("CxD");
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(dispatcher.hasCustomEventListeners("CxD"));
    EXPECT_FALSE(dispatcher.hasCustomEventListeners("AxB"));

    // A name removed and listened again inside one post is heard from the next post.
    engine::ListenerId inner = 0;
    inner = dispatcher.addCustomEventListener(
        "GAME_MODE_CHANGED_EVENT",
        [&](EventCustom&) {
            // The name briefly has no listener in mid-post. The replacement must still be known to
            // the filter, though it is not called until the next post, so heard stays 1 and then
            // becomes 2.
            dispatcher.removeEventListener(inner);
            dispatcher.addCustomEventListener("GAME_MODE_CHANGED_EVENT", count, 1);
        },
        1);
    dispatcher.dispatchCustomEvent("GAME_MODE_CHANGED_EVENT");
    EXPECT_EQ(heard, 1);
    dispatcher.dispatchCustomEvent("GAME_MODE_CHANGED_EVENT");
    EXPECT_EQ(heard, 2);

    dispatcher.removeAllEventListeners();
    dispatcher.dispatchCustomEvent("CxD");
    // An empty name has no middle character to read, so the filter has to cope with length 0. It
    // is a valid name: once listened to, it is delivered.
    dispatcher.dispatchCustomEvent("");
    EXPECT_EQ(heard, 2);
    dispatcher.addCustomEventListener("", count, 1);
    dispatcher.dispatchCustomEvent("");
    EXPECT_EQ(heard, 3);
}
