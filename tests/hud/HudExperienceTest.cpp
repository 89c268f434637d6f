/*
 * Checks how experience reaches the HUD: gems fly to the experience panel, and the bar, the number
 * and the stars follow. The HUD starts the gems and counts those still flying, while its
 * experience updater holds the shown stars and experience and moves them towards a target over
 * time. The tests therefore wait first for the gems to land and then for the bar to fill. The
 * target is given as stars plus experience within that star, so the bar's percentage is measured
 * against the limit of the shown star.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/sprites/Sprite.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/hud/ExperienceUpdater.h"
#include "tests/hud/HudTestFixture.h"

namespace {

TEST_F(HudTest, SpinExperienceFliesGemsThenFillsTheBar) {
    struct Case {
        int experience;
        std::size_t gems;
        float flight;
    };
    // The number of gems follows the experience up to 20: 5 gives 5 gems, while 20 and 50 both
    // give 20. The smaller flight of 5 takes 1.0 s instead of 0.7 s.
    for (const Case& c : {Case{5, 5, 1.0f}, Case{50, 20, 0.7f}, Case{20, 20, 0.7f}}) {
        const float limit = settings.getXpLimitForStar(0);
        // Each case adds a tenth of the first star's limit to what the one before left, so the
        // three end at three tenths and no new star comes in between.
        const float target = hud->getExperienceUpdater()->getShownExperience() + limit * 0.1f;
        hud->playSpinXpCollectAnimations(c.experience, 0, target);
        EXPECT_EQ(hud->getFlyingGemCount(), c.gems) << c.experience;
        // Gems land 0.05 s apart. Five gems are done at 1.0 + 4 * 0.05 = 1.2 s, twenty at 0.7 + 19
        // * 0.05 = 1.65 s. The two waits below add up to 0.05 s more than that.
        const float lastLanding = c.flight + static_cast<float>(c.gems - 1) * 0.05f;
        screen.seconds(c.flight - 0.05f);
        EXPECT_FALSE(hud->getExperienceUpdater()->isProcessing()) << "the first gem still flies";
        screen.seconds(lastLanding - c.flight + 0.1f);
        EXPECT_EQ(hud->getFlyingGemCount(), 0u) << "every gem went";
        screen.seconds(1.0f);
        EXPECT_FLOAT_EQ(hud->getExperienceUpdater()->getShownExperience(), target);
        EXPECT_NEAR(hud->getProgressBar()->getPercent(), target * 100.0f / limit, 0.01f);
        EXPECT_EQ(hud->getExperienceLabel()->getString(),
                  TextUtils::formatWithCommas(static_cast<double>(target), 0));
    }
}

TEST_F(HudTest, ANewStarDuringTheFillEmptiesTheBarAndGoesOnInTheNewRange) {
    const float limit0 = settings.getXpLimitForStar(0);
    const float limit1 = settings.getXpLimitForStar(1);
    hud->getExperienceUpdater()->update(0.0f, limit0 * 0.5f);
    screen.seconds(2.1f);  // a quarter of a star a second
    ASSERT_FLOAT_EQ(hud->getExperienceUpdater()->getShownExperience(), limit0 * 0.5f);

    // The target lies in the next star, so the bar has to fill the second half of star 0, start
    // again from empty and then go to a quarter of the new limit.
    hud->getExperienceUpdater()->update(1.0f, limit1 * 0.25f);
    bool sawEmptyBar = false;
    // The frame limit ends the loop if the updater never finishes, so the test fails instead of
    // hanging.
    for (int frame = 0; frame < 600 && hud->getExperienceUpdater()->isProcessing(); ++frame) {
        screen.frames(1);
        // Looks for a frame with the new star already shown and the bar nearly empty. The final
        // values alone would not reveal a bar that went straight from full to a quarter.
        if (hud->getExperienceUpdater()->getShownStars() == 1 &&
            hud->getProgressBar()->getPercent() < 5.0f) {
            sawEmptyBar = true;
        }
    }
    EXPECT_TRUE(sawEmptyBar);
    EXPECT_EQ(hud->getExperienceUpdater()->getShownStars(), 1);
    EXPECT_EQ(hud->getStarsLabel()->getString(), "1");
    EXPECT_FLOAT_EQ(hud->getExperienceUpdater()->getShownExperience(), limit1 * 0.25f);
    EXPECT_NEAR(hud->getProgressBar()->getPercent(), 25.0f, 0.01f);
}

TEST_F(HudTest, NoExperienceFliesNoGemsButThePanelStillFollows) {
    const float target = settings.getXpLimitForStar(0) * 0.05f;
    hud->playSpinXpCollectAnimations(0, 0, target);
    EXPECT_EQ(hud->getFlyingGemCount(), 0u);
    screen.seconds(1.0f);
    EXPECT_FLOAT_EQ(hud->getExperienceUpdater()->getShownExperience(), target);
}

TEST_F(HudTest, RubyTilesSendTwelveGemsEachToTheExperiencePanel) {
    std::vector<engine::RefPtr<engine::Sprite>> rubies = {
        engine::Sprite::create("ui/gem_blue.png"), engine::Sprite::create("ui/gem_blue.png")};
    // The RefPtrs above own the sprites and this list merely points to them, so both vectors have
    // to live until the call is over.
    std::vector<engine::Sprite*> items = {rubies[0].get(), rubies[1].get()};
    const std::vector<engine::Vec2> at = {engine::Vec2(700, 600), engine::Vec2(1100, 700)};
    const float target = settings.getXpLimitForStar(0) * 0.2f;
    hud->playRubyTileXpCollectAnimations(items, at, 0, target);
    EXPECT_EQ(hud->getFlyingGemCount(), 24u);
    // The flight takes 0.8 s and the twelfth gem starts 11 * 0.05 s after the first, so the last
    // lands at 1.35 s. Both tiles send their gems at the same time, or 24 gems would need longer.
    screen.seconds(0.8f + 11 * 0.05f + 0.1f);
    EXPECT_EQ(hud->getFlyingGemCount(), 0u);
    screen.seconds(1.0f);
    EXPECT_FLOAT_EQ(hud->getExperienceUpdater()->getShownExperience(), target);
}

}  // namespace
