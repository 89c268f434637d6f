// What the player sees on the main menu: a locked machine shows its unlock banner where an open
// one shows PLAY, the spin-now caption sits on its button, and the corner and bottom controls
// stay on the screen and clear of each other on every screen shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Image.h"
#include "engine/ui/Text.h"
#include "tests/screens/MenuFixture.h"

namespace {

using screens::MenuFixture;

const char* const PACKAGED = R"({"results":[
    {"level":0,"level_index":0,"UnlockStars":0,"isResourceLocal":true,"platform":"all"},
    {"level":1,"level_index":1,"UnlockStars":4,"isResourceLocal":true,"platform":"all"},
    {"level":2,"level_index":2,"UnlockStars":8,"isResourceLocal":true,"platform":"all"},
    {"level":3,"level_index":3,"UnlockStars":12,"isResourceLocal":true,"platform":"all"}]})";

engine::Rect worldBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                        std::abs(b.y - a.y));
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
           inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

struct Pixel {
    int r = 0, g = 0, b = 0;
    bool greenish() const { return g > r + 40 && g > b + 40; }
};

class MainMenuLookTest : public MenuFixture {
protected:
    // The colour on screen at a point of a node (its own coordinates), as last drawn.
    Pixel pixelOf(const engine::Image& frame, const engine::Node& node, engine::Vec2 local) {
        const engine::Vec2 world = node.convertToWorldSpace(local);
        const float scale = static_cast<float>(frame.height) / 1152.0f;
        const int x = static_cast<int>(world.x * scale);
        const int y = frame.height - 1 - static_cast<int>(world.y * scale);
        Pixel p;
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) {
            ADD_FAILURE() << "point off the screen";
            return p;
        }
        const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
        p.r = frame.rgba[at];
        p.g = frame.rgba[at + 1];
        p.b = frame.rgba[at + 2];
        return p;
    }

    engine::Image drawFrame() {
        m_screen->view().renderFrame(m_screen->director());
        return m_screen->view().captureFrame().value_or(engine::Image());
    }
};

// The level picture carries a green PLAY pill; on a locked machine the unlock banner covers it,
// so the player never reads "PLAY" under "Unlock at Level 4".
TEST_F(MainMenuLookTest, ALockedMachineShowsItsUnlockBannerWhereAnOpenOneShowsPlay) {
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    showMenu();
    LevelButton* open = buttonOf(0);
    LevelButton* locked = buttonOf(1);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(locked, nullptr);
    ASSERT_FALSE(open->isLocked());
    ASSERT_TRUE(locked->isLocked());
    const engine::Image frame = drawFrame();
    ASSERT_GT(frame.width, 0);
    // Just inside the top of the pill, above its lettering (the picture is 480 x 320).
    const engine::Size size = open->getContentSize();
    for (float share : {0.35f, 0.5f, 0.65f}) {
        const engine::Vec2 onPill(size.width * share, size.height * 0.25f);
        EXPECT_TRUE(pixelOf(frame, *open, onPill).greenish()) << "open machine, x share " << share;
        const Pixel covered = pixelOf(frame, *locked, onPill);
        EXPECT_FALSE(covered.greenish())
            << "locked machine shows its PLAY pill at x share " << share << ": " << covered.r << ","
            << covered.g << "," << covered.b;
    }
    // The banner's text sits inside the button, over the pill's place.
    auto* caption = locked->getDescendantByName<engine::Text>("DescriptionText");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Unlock at Level 4");
    const engine::Rect text = worldBox(caption);
    EXPECT_TRUE(inside(text, worldBox(locked)));
    const engine::Vec2 pill = locked->convertToWorldSpace(engine::Vec2(size.width / 2, 54.0f));
    EXPECT_TRUE(text.containsPoint(pill));
    // The padlock stays within the picture.
    EXPECT_TRUE(inside(worldBox(locked->getDescendantByName("lock")), worldBox(locked)));
}

TEST_F(MainMenuLookTest, TheSpinNowCaptionAndTimerSitOnTheirButton) {
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    MainMenuLayer& menu = showMenu();
    engine::Node* button = menu.getDescendantByName("spinNowButton");
    ASSERT_NE(button, nullptr);
    const engine::Rect box = worldBox(button);
    for (const char* name : {"readyText", "timerTxt"}) {
        engine::Node* text = button->getDescendantByName(name);
        ASSERT_NE(text, nullptr) << name;
        EXPECT_TRUE(inside(worldBox(text), box)) << name << " runs off its button";
    }
    for (const char* name : {"buyCreditsLabel1", "buyCreditsLabel2"}) {
        engine::Node* buy = menu.getDescendantByName("buyCreditsButton");
        EXPECT_TRUE(inside(worldBox(buy->getDescendantByName(name)), worldBox(buy))) << name;
    }
}

// Corner buttons and the bottom row on a 16:9, a 4:3 and a 21:9 screen.
TEST_F(MainMenuLookTest, TheControlsStayOnScreenAndApartOnEveryScreenShape) {
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    for (const auto& [width, height] :
         std::vector<std::pair<float, float>>{{1280, 720}, {1024, 768}, {2560, 1080}}) {
        m_screen->director().setFrameSize(engine::Size(width, height));
        m_screen->director().setDesignResolutionSize(2048, 1152,
                                                     engine::ResolutionPolicy::FixedHeight);
        MainMenuLayer& menu = showMenu();
        const engine::Size visible = m_screen->director().getVisibleSize();
        const engine::Vec2 origin = m_screen->director().getVisibleOrigin();
        const engine::Rect screen(origin.x, origin.y, visible.width, visible.height);
        const std::string shape = std::to_string(static_cast<int>(width)) + "x" +
                                  std::to_string(static_cast<int>(height));
        std::vector<std::pair<std::string, engine::Rect>> controls;
        for (const char* name : {"settingsButton", "leaderboardButton", "rateButton", "starsImage",
                                 "creditImage", "buyCreditsButton", "spinNowButton"}) {
            engine::Node* node = menu.getDescendantByName(name);
            ASSERT_NE(node, nullptr) << name;
            controls.emplace_back(name, worldBox(node));
            EXPECT_TRUE(inside(controls.back().second, screen)) << shape << ": " << name;
        }
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(overlap(controls[i].second, controls[j].second))
                    << shape << ": " << controls[i].first << " covers " << controls[j].first;
            }
        }
    }
}

}  // namespace
