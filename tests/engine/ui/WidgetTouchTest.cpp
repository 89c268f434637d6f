/*
 * Sends touches through a running scene to buttons, a check box and a slider, and checks what each
 * one reports and how it looks. A press gives Began, movement gives Moved, and the touch closes
 * with either Ended and a click or Canceled and none. Where widgets overlap, the one added later
 * lies on top and is offered the touch first. No frames are stepped here, so the results must be
 * in place as soon as a touch call returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiTestScene.h"

using engine::Button;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::Widget;
using Type = engine::Widget::TouchEventType;

namespace {

// A 200x100 button centred at (300, 300) that records what it hears.
struct RecordedButton {
    RefPtr<Button> button;
    std::vector<Type> events;
    int clicks = 0;

    // The listeners capture this, so the struct must stay where it was built for as long as its
    // button can be touched. At the default place the button covers x 200 to 400 and y 250 to 350.
    explicit RecordedButton(engine::Node& parent, Vec2 at = {300, 300}) {
        button = Button::create("ui/btn.png", "ui/btn_pressed.png", "ui/btn_disabled.png");
        button->setContentSize(Size(200, 100));
        button->setPosition(at);
        button->addTouchEventListener([this](Widget*, Type type) { events.push_back(type); });
        button->addClickEventListener([this](Widget*) { ++clicks; });
        parent.addChild(button);
    }
};

class WidgetTouch : public ::testing::Test {
protected:
    UiTestScene ui;
};

TEST_F(WidgetTouch, PressAndReleaseInsideClicksOnceWithTheSoundFirst) {
    RecordedButton b(*ui.scene);
    std::vector<std::string> order;
    // Sound and click write to one list, which makes their relative order visible.
    b.button->setClickSound([&](Button&) { order.push_back("sound"); });
    b.button->addClickEventListener([&](Widget*) { order.push_back("click"); });

    ui.begin(300, 300);
    EXPECT_TRUE(b.button->isHighlighted());
    EXPECT_EQ(b.button->getCurrentPicture(), "ui/btn_pressed.png");
    ui.move(310, 305);
    ui.end(310, 305);

    EXPECT_EQ(b.events, (std::vector<Type>{Type::Began, Type::Moved, Type::Ended}));
    EXPECT_EQ(order, (std::vector<std::string>{"sound", "click"}));
    EXPECT_FALSE(b.button->isHighlighted());
    EXPECT_EQ(b.button->getCurrentPicture(), "ui/btn.png");
}

TEST_F(WidgetTouch, LeavingTheButtonBeforeReleaseCancelsWithoutClick) {
    RecordedButton b(*ui.scene);
    ui.begin(300, 300);
    // A move off the button is still reported as Moved and only drops the highlight; Canceled
    // comes with the release outside.
    ui.move(800, 800);
    EXPECT_FALSE(b.button->isHighlighted());
    ui.end(800, 800);
    EXPECT_EQ(b.events, (std::vector<Type>{Type::Began, Type::Moved, Type::Canceled}));
    EXPECT_EQ(b.clicks, 0);
}

TEST_F(WidgetTouch, CancelledTouchGivesCanceledAndNoClick) {
    RecordedButton b(*ui.scene);
    ui.begin(300, 300);
    // The finger is still inside, so it is the cancelled touch itself, not the position, that
    // prevents the click.
    ui.cancel(300, 300);
    EXPECT_EQ(b.events, (std::vector<Type>{Type::Began, Type::Canceled}));
    EXPECT_EQ(b.clicks, 0);
}

TEST_F(WidgetTouch, DisabledButtonLetsTheTouchThroughAndShowsItsDisabledPicture) {
    RecordedButton below(*ui.scene);
    RecordedButton above(*ui.scene);
    // The upper button covers the lower one exactly. Disabled, it does not claim the touch, which
    // goes on to the one below.
    above.button->setEnabled(false);
    EXPECT_EQ(above.button->getCurrentPicture(), "ui/btn_disabled.png");
    ui.tap(300, 300);
    EXPECT_TRUE(above.events.empty());
    EXPECT_EQ(below.clicks, 1);
}

TEST_F(WidgetTouch, TopButtonSwallowsUnlessToldNotTo) {
    RecordedButton below(*ui.scene);
    RecordedButton above(*ui.scene);
    ui.tap(300, 300);
    EXPECT_EQ(above.clicks, 1);
    EXPECT_EQ(below.clicks, 0);

    // The touch now reaches both: the upper count goes from 1 to 2 and the lower from 0 to 1.
    above.button->setSwallowTouches(false);
    ui.tap(300, 300);
    EXPECT_EQ(above.clicks, 2);
    EXPECT_EQ(below.clicks, 1);
}

TEST_F(WidgetTouch, HiddenAndUntouchableWidgetsTakeNoTouches) {
    RecordedButton hidden(*ui.scene);
    hidden.button->setVisible(false);
    ui.tap(300, 300);
    EXPECT_TRUE(hidden.events.empty());

    // Shown again before touch is switched off, so each setting is tested on its own.
    hidden.button->setVisible(true);
    hidden.button->setTouchEnabled(false);
    ui.tap(300, 300);
    EXPECT_TRUE(hidden.events.empty());
}

TEST_F(WidgetTouch, MissesOutsideTheRectangleAndOutsideAClippingParent) {
    RefPtr<engine::ScrollView> view = engine::ScrollView::create();
    view->setContentSize(Size(400, 400));
    view->setInnerContainerSize(Size(400, 1000));
    ui.scene->addChild(view);
    // Inside the content, but below the visible window of the view.
    RecordedButton clipped(*view, Vec2(200, 100));
    view->jumpToTop();  // content y from -600: the button sits at y -500 on screen
    // The point is within the button's own rectangle but outside the parent's window of 0 to 400,
    // so clipping must limit touches as well as drawing.
    ui.tap(200, -500);
    EXPECT_TRUE(clipped.events.empty());

    RecordedButton b(*ui.scene);
    ui.tap(401, 300);  // just right of the button's edge at 400
    EXPECT_TRUE(b.events.empty());
    ui.tap(400, 300);  // on the edge
    EXPECT_EQ(b.clicks, 1);
}

TEST_F(WidgetTouch, ZoomsWhilePressedAndRestoresItsScale) {
    RecordedButton b(*ui.scene);
    b.button->setScale(2.0f);
    b.button->setPressedActionEnabled(true);
    b.button->setZoomScale(0.1f);
    ui.begin(300, 300);
    // The zoom multiplies the button's own scale: 2.0 * (1 + 0.1) = 2.2, not 2.1.
    EXPECT_FLOAT_EQ(b.button->getScaleX(), 2.2f);
    ui.move(1500, 300);  // off the button: back to its size while still held
    EXPECT_FLOAT_EQ(b.button->getScaleX(), 2.0f);
    // Coming back and releasing inside must end at 2.0 again: the zoom may not build up over
    // repeated presses.
    ui.move(300, 300);
    ui.end(300, 300);
    EXPECT_FLOAT_EQ(b.button->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(b.button->getScaleY(), 2.0f);
}

TEST_F(WidgetTouch, ButtonRemovedByItsOwnClickAndAddedBackStillWorks) {
    RecordedButton b(*ui.scene);
    // The button leaves the scene while its click is still being delivered; the reference in
    // RecordedButton keeps it alive.
    b.button->addClickEventListener([&](Widget* sender) { sender->removeFromParent(); });
    ui.tap(300, 300);
    EXPECT_EQ(b.button->getParent(), nullptr);

    // This counter starts after the removal, so only the second tap can raise it.
    int clicks = 0;
    b.button->addClickEventListener([&](Widget*) { ++clicks; });
    ui.scene->addChild(b.button);
    ui.tap(300, 300);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTouch, AButtonTakenOffScreenWhilePressedComesBackUnpressed) {
    RecordedButton b(*ui.scene);
    b.button->setPressedActionEnabled(true);
    ui.begin(300, 300);
    EXPECT_GT(b.button->getScaleX(), 1.0f);
    // Removal has to undo the press itself, both highlight and zoom, since the release below comes
    // when the button is off the scene. Without cleanup the listeners stay, so the tap after
    // adding it back still counts, and as the only click.
    b.button->removeFromParentAndCleanup(false);
    EXPECT_FALSE(b.button->isHighlighted());
    EXPECT_FLOAT_EQ(b.button->getScaleX(), 1.0f);
    ui.end(300, 300);
    ui.scene->addChild(b.button);
    ui.tap(300, 300);
    EXPECT_EQ(b.clicks, 1);
}

TEST_F(WidgetTouch, DefaultClickSoundPlaysForEveryButtonWithoutItsOwn) {
    int sounds = 0;
    Button::setDefaultClickSound([&](Button&) { ++sounds; });
    RecordedButton plain(*ui.scene, Vec2(300, 300));
    RecordedButton silent(*ui.scene, Vec2(900, 300));
    // An explicit null means no sound for this button; it does not fall back to the default.
    silent.button->setClickSound(nullptr);
    ui.tap(300, 300);
    ui.tap(900, 300);
    // The default is shared by all buttons and captures a local by reference, so it must be
    // cleared before the test returns.
    Button::setDefaultClickSound(nullptr);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(silent.clicks, 1);
}

TEST_F(WidgetTouch, CheckBoxTogglesOnReleaseInsideOnly) {
    RefPtr<engine::CheckBox> box = engine::CheckBox::create();
    box->setContentSize(Size(80, 80));
    box->setPosition(500, 500);
    std::vector<engine::CheckBox::EventType> events;
    box->addEventListener(
        [&](engine::CheckBox*, engine::CheckBox::EventType e) { events.push_back(e); });
    ui.scene->addChild(box);

    ui.tap(500, 500);
    EXPECT_TRUE(box->isSelected());
    // Pressed inside but released outside: the box stays selected and adds no event, which leaves
    // just the two from the taps.
    ui.begin(500, 500);
    ui.move(900, 900);
    ui.end(900, 900);
    EXPECT_TRUE(box->isSelected());
    ui.tap(500, 500);
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(events,
              (std::vector<engine::CheckBox::EventType>{engine::CheckBox::EventType::Selected,
                                                        engine::CheckBox::EventType::Unselected}));
}

TEST_F(WidgetTouch, SliderFollowsTheFingerAlongItsAxisEvenWhenTurned) {
    RefPtr<engine::Slider> slider = engine::Slider::create();
    slider->setContentSize(Size(400, 40));
    slider->setPosition(1000, 500);
    std::vector<int> percents;
    slider->addEventListener([&](engine::Slider* s, engine::Slider::EventType e) {
        if (e == engine::Slider::EventType::PercentChanged) {
            percents.push_back(s->getPercent());
        }
    });
    ui.scene->addChild(slider);

    // The bar runs from x 800 to 1200, so 900 is (900 - 800) / 400 = 25 percent, reported by the
    // press alone, before any move.
    ui.begin(900, 500);  // a quarter along
    ui.move(1300, 500);  // past the end: held at 100
    ui.end(1300, 500);
    EXPECT_EQ(percents, (std::vector<int>{25, 100}));

    // Turned a quarter clockwise, the bar runs from the top (0) down to the bottom (100).
    slider->setRotation(90.0f);
    percents.clear();
    // The turned bar runs from y 700 down to 300, so y 400 is 300 of 400 along, 75 percent. The
    // release at the same point reports no further change.
    ui.begin(1000, 500 - 100);
    ui.end(1000, 500 - 100);
    EXPECT_EQ(percents, (std::vector<int>{75}));

    // Values set from code are held to the range as well: 250 becomes 100.
    slider->setPercent(250);
    EXPECT_EQ(slider->getPercent(), 100);
}

}  // namespace
