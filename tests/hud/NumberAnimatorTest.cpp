/*
 * Checks how a label's number is counted up to a target: where the count starts, that it ends
 * exactly on the target, that the text is fitted to a width, and that the count ends with its
 * animator. Each test starts a count on the fixture's label, steps the screen by hand and reads
 * the label back.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/hud/NumberAnimator.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

class NumberAnimatorTest : public ::testing::Test {
protected:
    NumberAnimatorTest() {
        label = engine::Text::create("1,000", "DejaVu Sans Bold", 32);
        animator = NumberAnimator::create();  // counts whether or not it is on screen
    }
    GameScreen screen;
    engine::RefPtr<engine::Text> label;
    engine::RefPtr<NumberAnimator> animator;
};

TEST_F(NumberAnimatorTest, CountsUpFromTheShownNumberAndEndsOnTheTarget) {
    animator->animateLabelToNumber(label.get(), engine::Size(400, 60), 101000, 1.0f, false);
    screen.seconds(0.5f);
    const double halfway = CommonModuleUtils::getNumberFromFormattedString(label->getString());
    // Halfway from 1,000 to 101,000 is 51,000. One frame adds about 100,000 / 60 = 1,667, so the
    // margin is less than two frames.
    EXPECT_NEAR(halfway, 51000, 3000);
    // Brings the total to 1.1 s, just past the 1 s count.
    screen.seconds(0.6f);
    EXPECT_EQ(label->getString(), "101,000");
    EXPECT_FALSE(animator->isAnimating());
}

TEST_F(NumberAnimatorTest, ATargetAtOrBelowTheShownNumberIsWrittenAtTheFirstTick) {
    for (long long target : {1000LL, 10LL}) {
        label->setString("1,000");
        animator->animateLabelToNumber(label.get(), engine::Size(400, 60), target, 2.0f, false);
        // One frame is enough although the count was given 2 s, since there is nothing to count
        // up.
        screen.frames(1);
        EXPECT_EQ(label->getString(), target == 1000 ? "1,000" : "10");
        EXPECT_FALSE(animator->isAnimating());
    }
}

TEST_F(NumberAnimatorTest, TheLabelIsFittedToTheGivenWidth) {
    animator->animateLabelToNumber(label.get(), engine::Size(60, 60), 123456789, 0.1f, false);
    screen.seconds(0.2f);
    EXPECT_EQ(label->getString(), "123,456,789");
    // Content size leaves out the node's own scale, so the shown width is the product; the half
    // unit allows for rounding.
    EXPECT_LE(label->getContentSize().width * label->getScaleX(), 60.5f);
}

TEST_F(NumberAnimatorTest, ADestroyedAnimatorStopsCounting) {
    animator->animateLabelToNumber(label.get(), engine::Size(400, 60), 5000, 1.0f, false);
    screen.frames(3);
    animator.reset();
    // Three frames into a 60-frame count the label is still short of 5,000, so a count that went
    // on would change it during the next second.
    const std::string shown = label->getString();
    screen.seconds(1.0f);
    EXPECT_EQ(label->getString(), shown);
}

}  // namespace
