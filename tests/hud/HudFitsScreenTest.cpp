// The HUD's bottom bar on the screen shapes the game runs on: every control lies on the screen,
// no two controls cover each other, and the experience strip's parts sit inside their plate.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/hud/HudTestFixture.h"

namespace {

// One frame size to test, in pixels. The name appears in the failure messages and becomes part of
// the test's name.
struct ScreenShape {
    const char* name;
    float width;
    float height;
};

// The rectangle a node covers, in world coordinates.
engine::Rect worldBox(const engine::Node* node) {
    // Converts two opposite corners and sorts them by minimum and absolute difference, so a node
    // that is mirrored by a negative scale still gives a proper rectangle. Two corners are enough
    // only while the node is not turned.
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                        std::abs(b.y - a.y));
}

// The slack allows half a unit on each side for rounding: an inner edge at -0.4 still counts as
// inside an outer edge at 0.
bool inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 0.5f) {
    return inner.getMinX() >= outer.getMinX() - slack &&
           inner.getMaxX() <= outer.getMaxX() + slack &&
           inner.getMinY() >= outer.getMinY() - slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

// The comparisons are strict, so boxes that merely touch do not overlap: 0..10 and 10..20 are
// clear of each other.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

std::string describe(const engine::Rect& r) {
    std::ostringstream text;
    text << "[" << r.getMinX() << ".." << r.getMaxX() << " x " << r.getMinY() << ".."
         << r.getMaxY() << "]";
    return text.str();
}

// Joins the fixture with its player, settings and screen to a screen shape as the parameter, so
// each test below runs once for every shape in the list at the end.
class HudFitsScreenTest : public HudTest, public ::testing::WithParamInterface<ScreenShape> {
protected:
    // A HUD built for this test's screen shape (the fixture's own one is 16:9).
    engine::RefPtr<HudLayer> hudOnShape() {
        // The frame and the design resolution must be set before the HUD is created, so that its
        // layout is made for this shape.
        screen.director.setFrameSize(engine::Size(GetParam().width, GetParam().height));
        screen.director.setDesignResolutionSize(2048, 1152, engine::ResolutionPolicy::FixedHeight);
        engine::RefPtr<HudLayer> shaped =
            HudLayer::create(player, soundSet.make(player, screen.director), settings);
        // A failed creation is passed on as null, which the tests catch with their first
        // assertion.
        if (shaped) {
            screen.scene->addChild(shaped, 2);
        }
        return shaped;
    }

    engine::Rect screenBox() const {
        // The visible area need not begin at (0, 0), so its origin goes into the box along with
        // its size.
        const engine::Vec2 origin = screen.director.getVisibleOrigin();
        const engine::Size size = screen.director.getVisibleSize();
        return engine::Rect(origin.x, origin.y, size.width, size.height);
    }
};

TEST_P(HudFitsScreenTest, EveryControlIsOnScreenAndClearOfTheOthers) {
    engine::RefPtr<HudLayer> shaped = hudOnShape();
    ASSERT_TRUE(shaped);
    const engine::Rect visible = screenBox();
    std::vector<std::pair<std::string, engine::Rect>> controls;
    for (const char* name :
         {"btnMenu", "pnlCredits", "pnlWin", "pnlBet", "btnSpin", "experiencePlate"}) {
        engine::Node* node = shaped->getDescendantByName(name);
        // Stops at a missing name, since its box could not be worked out. The order of the names
        // matters too: experiencePlate comes last, and the hint check below takes it from the back
        // of the list.
        ASSERT_NE(node, nullptr) << name;
        controls.emplace_back(name, worldBox(node));
    }
    for (const auto& [name, box] : controls) {
        EXPECT_TRUE(inside(box, visible)) << GetParam().name << ": " << name << " " << describe(box)
                                          << " is off the screen " << describe(visible);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Starts after i, so a control is not compared with itself and each pair is looked at
        // once: 15 pairs for the six controls.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(overlap(controls[i].second, controls[j].second))
                << GetParam().name << ": " << controls[i].first << " "
                << describe(controls[i].second) << " covers " << controls[j].first << " "
                << describe(controls[j].second);
        }
    }
    // The hint line above the bar stays clear of the experience strip.
    const engine::Rect message = worldBox(shaped->getDescendantByName("textMessageBounds"));
    EXPECT_FALSE(overlap(message, controls.back().second)) << GetParam().name;
}

TEST_P(HudFitsScreenTest, TheExperienceStripKeepsItsPartsApartOnItsPlate) {
    engine::RefPtr<HudLayer> shaped = hudOnShape();
    ASSERT_TRUE(shaped);
    const engine::Rect plate = worldBox(shaped->getDescendantByName("experiencePlate"));
    // Filled from left to right in the order the parts should have on the strip; the check of
    // neighbours below relies on that order.
    std::vector<std::pair<std::string, engine::Rect>> parts;
    for (const char* name :
         {"starsAmountBounds", "starsText", "rubyProgressBar", "rubiesAmountBounds"}) {
        engine::Node* node = shaped->getDescendantByName(name);
        ASSERT_NE(node, nullptr) << name;
        parts.emplace_back(name, worldBox(node));
        EXPECT_TRUE(inside(parts.back().second, plate))
            << GetParam().name << ": " << name << " " << describe(parts.back().second)
            << " leaves the plate " << describe(plate);
    }
    // Comparing neighbours is enough: when each part ends before the next one begins, parts
    // further apart cannot meet either. Writing i + 1 < size() also avoids subtracting from an
    // unsigned size.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        EXPECT_LE(parts[i].second.getMaxX(), parts[i + 1].second.getMinX() + 0.5f)
            << GetParam().name << ": " << parts[i].first << " runs into " << parts[i + 1].first;
    }
    // The menu caption is written on its button.
    engine::Node* menu = shaped->getDescendantByName("btnMenu");
    EXPECT_TRUE(inside(worldBox(menu->getChildByName("menuButtonText")), worldBox(menu)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, HudFitsScreenTest,
                         ::testing::Values(ScreenShape{"16:9", 1280, 720},
                                           ScreenShape{"4:3", 1024, 768},
                                           ScreenShape{"5:4", 1280, 1024},
                                           ScreenShape{"21:9", 2560, 1080}),
                         [](const ::testing::TestParamInfo<ScreenShape>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // Test names in GoogleTest may hold letters and digits but no
                                 // colon, so "16:9" becomes "Screen16x9". The names must also
                                 // differ from each other, which the four ratios do.
                                 c = c == ':' ? 'x' : c;
                             }
                             return "Screen" + name;
                         });

}  // namespace
