/*
 * Drives scroll views and lists with simulated touches and checks where the content comes to rest
 * and which events are reported. Touch calls take no time by themselves; the clock moves only in
 * ui.frames, so the mix of moves and frames decides the speed of a fling. Vertical positions are
 * those of the inner container: at the lowest value the top of the content shows, at 0 its bottom.
 * ScrollRig holds the view and its event log, so a test can build a second, independent rig and
 * compare the two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/UiTestScene.h"

using engine::RefPtr;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;
using Event = engine::ScrollView::EventType;

namespace {

// A 400x400 vertical view at the origin over 400x1200 of content, showing its top.
struct ScrollRig {
    // The listener captures this, so a rig must not be copied or moved afterwards. The log is
    // cleared last, so that tests count only events they cause themselves.
    void setUp() {
        view = ScrollView::create();
        view->setContentSize(Size(400, 400));
        view->setInnerContainerSize(Size(400, 1200));
        view->addEventListener([this](ScrollView*, Event e) { events.push_back(e); });
        ui.scene->addChild(view);
        view->jumpToTop();
        events.clear();
    }

    float y() const { return view->getInnerContainerPosition().y; }
    int count(Event e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }

    // Drags from (200, fromY) by `step` per frame for `moves` frames, then lets go.
    void fling(float fromY, float step, int moves) {
        // A frame passes before each move, which gives the drag its speed, and none passes between
        // the last move and the release, so that speed is not lost. With (50, 20, 6) the finger
        // goes from 50 to 170 in six frames.
        ui.begin(200, fromY);
        for (int i = 1; i <= moves; ++i) {
            ui.frames(1);
            ui.move(200, fromY + step * static_cast<float>(i));
        }
        ui.end(200, fromY + step * static_cast<float>(moves));
    }

    UiTestScene ui;
    RefPtr<ScrollView> view;
    std::vector<Event> events;
};

class ScrollViewTouch : public ::testing::Test, public ScrollRig {
protected:
    void SetUp() override { setUp(); }
};

TEST_F(ScrollViewTouch, DragMovesTheContentAlongItsAxisOnly) {
    // The view is 400 high and the content 1200, so the top shows at 400 - 1200 = -800.
    ASSERT_FLOAT_EQ(y(), -800.0f);
    ui.begin(200, 100);
    // The finger rises by 150, giving -800 + 150 = -650; the 30 sideways are ignored because the
    // view scrolls vertically.
    ui.move(230, 250);
    EXPECT_FLOAT_EQ(y(), -650.0f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0.0f);
    EXPECT_TRUE(view->isDragging());
    ui.end(230, 250);
    EXPECT_EQ(count(Event::ScrollingBegan), 1);
}

TEST_F(ScrollViewTouch, WithoutBounceTheContentStopsAtItsEdges) {
    // Unclamped, the first move would give -900 and the second would go far above 0. Both stop at
    // the range -800 to 0.
    ui.begin(200, 200);
    ui.move(200, 100);  // pulling down at the top
    EXPECT_FLOAT_EQ(y(), -800.0f);
    ui.move(200, 1500);  // far up: the bottom shows, no further
    EXPECT_FLOAT_EQ(y(), 0.0f);
    EXPECT_EQ(count(Event::ScrollToBottom), 1);
    ui.end(200, 1500);
    // A second of frames shows that the fast drag leaves no glide beyond the edge.
    ui.frames(60);
    EXPECT_FLOAT_EQ(y(), 0.0f);
}

TEST_F(ScrollViewTouch, FlungContentGlidesOnSlowsDownAndStopsTheSameWayEveryRun) {
    fling(50, 20, 6);  // 20 units a frame: 1200 units a second
    const float released = y();
    // Six moves of 20 add 120 to -800. The glide starts from here.
    EXPECT_FLOAT_EQ(released, -680.0f);
    std::vector<float> path;
    for (int i = 0; i < 120; ++i) {
        ui.frames(1);
        path.push_back(y());
    }
    EXPECT_GT(path[0], released);
    // Steps between neighbouring frames are compared, one at the start and one half a second
    // later; both are upward and the later is smaller.
    const float firstStep = path[1] - path[0];
    const float laterStep = path[30] - path[29];
    EXPECT_GT(firstStep, laterStep);  // slowing down
    EXPECT_GT(laterStep, 0.0f);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(count(Event::ScrollingEnded), 1);
    EXPECT_LE(path.back(), 0.0f);

    // A second view flung the same way takes the same path.
    ScrollRig again;
    again.setUp();
    // This rig has its own director and clock, so equal end positions mean the glide depends on
    // nothing but the touches and frame steps.
    again.fling(50, 20, 6);
    again.ui.frames(120);
    EXPECT_FLOAT_EQ(again.y(), path.back());
}

TEST_F(ScrollViewTouch, AFingerThatRestsBeforeLettingGoLeavesNoSpeed) {
    ui.begin(200, 50);
    ui.frames(1);
    ui.move(200, 150);
    // The 100 units moved just before would otherwise count as speed at release. The end of
    // scrolling is still reported although nothing glides.
    ui.frames(30);  // half a second still
    ui.end(200, 150);
    const float released = y();
    ui.frames(30);
    EXPECT_FLOAT_EQ(y(), released);
    EXPECT_EQ(count(Event::ScrollingEnded), 1);
}

TEST_F(ScrollViewTouch, PulledPastAnEdgeWithBounceItFollowsAtHalfPaceAndSpringsBack) {
    view->setBounceEnabled(true);
    ui.begin(200, 200);
    ui.move(200, 100);  // 100 down past the top
    // Past the edge only half the pull counts: -800 - 100 / 2 = -850.
    EXPECT_FLOAT_EQ(y(), -850.0f);
    // Resting here removes the drag's speed, so what follows the release is the spring back alone.
    ui.frames(30);
    ui.end(200, 100);
    EXPECT_EQ(count(Event::BounceTop), 1);
    // The duration is in seconds and the cast drops any fraction of a frame, so one extra frame
    // makes sure the bounce has finished.
    ui.frames(static_cast<int>(ScrollView::BOUNCE_DURATION * 60.0f) + 1);
    EXPECT_FLOAT_EQ(y(), -800.0f);
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(ScrollViewTouch, FlungIntoAnEdgeWithBounceItOvershootsAndComesBack) {
    view->setBounceEnabled(true);
    view->jumpToPercentVertical(90.0f);  // y -80
    // The drag adds 3 * 30 = 90 to -80, enough to cross the bottom edge at 0 while still moving.
    fling(50, 30, 3);
    // The overshoot is brief, so the highest point is tracked frame by frame; the final position
    // alone would not show it.
    float highest = y();
    for (int i = 0; i < 120; ++i) {
        ui.frames(1);
        highest = std::max(highest, y());
    }
    EXPECT_GT(highest, 0.0f);
    EXPECT_FLOAT_EQ(y(), 0.0f);
    EXPECT_EQ(count(Event::BounceBottom), 1);
}

TEST_F(ScrollViewTouch, ATouchOnAButtonBecomesADragOnlyPastTheThreshold) {
    RefPtr<engine::Button> button = engine::Button::create("ui/row.png");
    button->setContentSize(Size(300, 100));
    button->setPosition(200, 1150);  // near the top of the content: on screen at y 350
    int clicks = 0;
    std::vector<engine::Widget::TouchEventType> phases;
    button->addClickEventListener([&](engine::Widget*) { ++clicks; });
    button->addTouchEventListener(
        [&](engine::Widget*, engine::Widget::TouchEventType t) { phases.push_back(t); });
    view->addChild(button);
    // The view hands added children to its inner container, so the button's position is in content
    // coordinates and scrolls along.
    EXPECT_EQ(button->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildByName("missing"), nullptr);

    ui.begin(200, 350);
    ui.move(200, 355);  // a wobble below the threshold
    ui.end(200, 355);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(y(), -800.0f);

    // Here the finger travels 40 in all: the view takes the touch over, the button hears Canceled
    // instead of Ended, and the click count stays at 1.
    ui.begin(200, 350);
    ui.move(200, 360);
    ui.move(200, 390);
    ui.end(200, 390);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(phases.back(), engine::Widget::TouchEventType::Canceled);
    EXPECT_GT(y(), -800.0f);
}

TEST_F(ScrollViewTouch, AViewTakenOffScreenMidDragScrollsAgainOnceBack) {
    ui.begin(200, 100);
    ui.move(200, 150);
    // Leaving the scene must end the drag by itself, because the release below comes while the
    // view is no longer there. A drag left open would spoil the next one.
    view->removeFromParentAndCleanup(false);
    EXPECT_FALSE(view->isDragging());
    ui.end(200, 150);
    ui.scene->addChild(view);
    const float before = y();
    ui.begin(200, 100);
    ui.move(200, 160);
    ui.end(200, 160);
    EXPECT_FLOAT_EQ(y(), before + 60.0f);
}

TEST_F(ScrollViewTouch, TheScrollBarShowsWhileMovingAndFadesAtRest) {
    EXPECT_FLOAT_EQ(view->getScrollBarVisibility(), 0.0f);
    ui.begin(200, 100);
    ui.move(200, 140);
    EXPECT_FLOAT_EQ(view->getScrollBarVisibility(), 1.0f);
    ui.frames(60);  // held still but still dragging: the bar stays
    EXPECT_FLOAT_EQ(view->getScrollBarVisibility(), 1.0f);
    ui.end(200, 140);
    ui.frames(60);
    EXPECT_FLOAT_EQ(view->getScrollBarVisibility(), 0.0f);
}

TEST_F(ScrollViewTouch, PercentJumpsAndTimedScrolls) {
    view->jumpToPercentVertical(50.0f);
    EXPECT_FLOAT_EQ(y(), -400.0f);
    view->jumpToBottom();
    EXPECT_FLOAT_EQ(y(), 0.0f);
    view->scrollToTop(0.5f, false);
    ui.frames(15);
    // Half of the 30 frames covers half of the distance from 0 to -800. The tolerance allows for
    // rounding in the summed frame times.
    EXPECT_NEAR(y(), -400.0f, 1.0f);
    ui.frames(15);
    EXPECT_FLOAT_EQ(y(), -800.0f);
    EXPECT_EQ(count(Event::AutoscrollEnded), 1);
    EXPECT_EQ(count(Event::ScrollToTop), 1);
}

TEST_F(ScrollViewTouch, AHandlerMayHoldTheContentWhereItWants) {
    // The main menu keeps its row within a range from its scroll handler.
    view->addEventListener([this](ScrollView* v, Event e) {
        // The strict comparison leaves -500 itself alone, so the correction does not trigger
        // another one.
        if (e == Event::ContainerMoved && v->getInnerContainerPosition().y > -500.0f) {
            v->setInnerContainerPosition(Vec2(0, -500.0f));
        }
    });
    // The drag ends at -800 + 5 * 40 = -600, so it is the glide afterwards that runs into the
    // limit at -500.
    fling(50, 40, 5);
    ui.frames(120);
    EXPECT_FLOAT_EQ(y(), -500.0f);
}

class ListViewTest : public ::testing::Test {
protected:
    RefPtr<engine::Widget> row(float height) {
        RefPtr<engine::Widget> item = engine::Widget::create();
        item->setContentSize(Size(100, height));
        item->setTouchEnabled(true);
        return item;
    }
    UiTestScene ui;
};

TEST_F(ListViewTest, ItemsStackFromTheTopWithMarginsAndTheContentGrows) {
    RefPtr<engine::ListView> list = engine::ListView::create();
    list->setContentSize(Size(300, 200));
    list->setItemsMargin(10);
    for (float h : {100.0f, 50.0f, 80.0f}) {
        list->pushBackCustomItem(row(h));
    }
    // 100 + 50 + 80 plus two margins of 10; no margin is added after the last item.
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 250.0f);
    // Anchors are at the centre: the first item's centre is 50 below the top of 250.
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(150, 200));
    // Second centre: 250 - 100 - 10 - 25 = 115. Third: 250 - 100 - 10 - 50 - 10 - 40 = 40.
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(150, 115));
    EXPECT_EQ(list->getItem(2)->getPosition(), Vec2(150, 40));

    list->removeItem(0);
    // The two items left need only 50 + 10 + 80 = 140, so the content takes the view's 200 and
    // they stack from there: 200 - 25 = 175.
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 200.0f);  // never below the view
    EXPECT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(150, 175));
    list->removeItem(7);  // out of range: nothing
    EXPECT_EQ(list->getItems().size(), 2u);
}

TEST_F(ListViewTest, ATapReportsTheItemAndADragDoesNot) {
    RefPtr<engine::ListView> list = engine::ListView::create();
    list->setContentSize(Size(300, 200));
    for (int i = 0; i < 6; ++i) {
        list->pushBackCustomItem(row(100));
    }
    std::vector<long> ends;
    list->addListEventListener([&](engine::ListView* l, engine::ListView::EventType e) {
        if (e == engine::ListView::EventType::OnSelectedItemEnd) {
            ends.push_back(l->getCurSelectedIndex());
        }
    });
    ui.scene->addChild(list);
    list->jumpToTop();
    // The view shows two rows of 100: row 0 from 200 down to 100, row 1 from 100 down to 0.
    ui.tap(150, 50);  // the second row from the top
    EXPECT_EQ(ends, (std::vector<long>{1}));

    ui.begin(150, 50);
    // Moving 70 turns the touch into a scroll, so no item end is reported for the row under the
    // finger.
    ui.move(150, 120);
    ui.end(150, 120);
    EXPECT_EQ(ends.size(), 1u);
}

}  // namespace
