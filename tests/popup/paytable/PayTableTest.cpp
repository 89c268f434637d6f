/*
 * Checks the pay table in two halves: the plain content built from a level and its texts, and the
 * popup showing that content on a game screen. The content tests pass small JSON documents through
 * mapOf into buildPayTableContent and compare the resulting fields, with no screen needed. The
 * screen tests use the real files of level0: SetUp registers the sprite frames and loads the
 * English texts, open() then puts a filled table on the popup layer, and the tests drive it with
 * taps, direct calls and the back key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/Image.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/value/ValueJson.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/popup/PayTable.h"
#include "game/popup/PayTableData.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

// JSON that does not parse is recorded as a failure together with its text, and an empty map is
// returned, so the calling test goes on to its own comparisons instead of reading an absent value.
engine::ValueMap mapOf(const std::string& json) {
    auto value = engine::valueFromJson(json);
    EXPECT_TRUE(value) << json;
    return value ? value->asValueMap() : engine::ValueMap{};
}

// A small level: a scatter with two trigger rows, a wild, a ruby, two paying symbols (one
// never landing in the base game) and a symbol explained by its own description.
const char* const LEVEL = R"({
  "Tiles": [
    {"Name": "Low", "ItemKey": 1, "Probability": {"Default": 10},
     "PayTable": [{"Count": 3, "Reward": 5}, {"Count": 5, "Reward": 50}]},
    {"Name": "Ruby", "ItemKey": 2, "Probability": {"Default": 5},
     "ExtraFlags": {"Default": {"Ruby": true}}},
    {"Name": "High", "ItemKey": 3, "Probability": {"Default": 4},
     "PayTable": [{"Count": 3, "Reward": 20}, {"Count": 5, "Reward": 1000}]},
    {"Name": "Wild", "ItemKey": 4, "Probability": {"Default": 2},
     "ExtraFlags": {"Default": {"Wild": {}}}},
    {"Name": "Scatter", "ItemKey": 5, "Probability": {"Default": 3}},
    {"Name": "FreeOnly", "ItemKey": 6, "Probability": {"Default": 0, "FreeSpin": 5},
     "PayTable": [{"Count": 3, "Reward": 10}]},
    {"Name": "Told", "ItemKey": 7, "Probability": {"Default": 1}, "Description": "x"}
  ],
  "Triggers": [{"Tile": "Scatter", "Rule": [
    {"Count": 5, "ActionProperties": {"FreeSpinCount": 20}},
    {"Count": 3, "ActionProperties": {"FreeSpinCount": 10}},
    {"Count": 2, "ActionProperties": {"FreeSpinCount": 0}}]}],
  "Winlines": {"Default": [[1, 1, 1], [0, 1, 2]]},
  "RowCountsPerReel": {"Default": [3, 3, 3]}
})";

// Traced through LEVEL: Scatter has the trigger and Wild an extra flag, so they lead. High (top
// reward 1000) precedes Low (50), Told follows with no rewards at all, and Ruby closes the list
// although it too has an extra flag. FreeOnly is dropped because its Default probability is 0,
// whatever its FreeSpin one is.
TEST(PayTableContentTest, SymbolsInDisplayOrderWithPaysForTheBet) {
    const auto texts = mapOf(R"({"Tiles": {"High": {"Description": "The best"}}})");
    const auto content = paytable::buildPayTableContent(mapOf(LEVEL), texts, 100);
    std::string order;
    for (const auto& tile : content.tiles) {
        order += tile.name + " ";
    }
    // Triggers, then other extra flags, then by top reward, rubies last; never-landing left out.
    EXPECT_EQ(order, "Scatter Wild High Low Told Ruby ");
    const auto& scatter = content.tiles[0];
    EXPECT_EQ(scatter.property, "Free Spins");
    // The level has three trigger rows, for 5, 3 and 2 scatters. The last awards 0 free spins, so
    // it gets no line, and counts and values keep the same number of lines.
    EXPECT_EQ(scatter.counts, "5x\n3x");
    EXPECT_EQ(scatter.values, "20\n10");
    const auto& high = content.tiles[2];
    EXPECT_EQ(high.property, "Pays");
    // Rewards are tenths of the bet: 20 and 1000 pay 200 and 10,000 coins at bet 100.
    EXPECT_EQ(high.counts, "3x\n5x");
    // The two strings are read side by side, line by line: 3x belongs to 200 (20 * 100 / 10) and
    // 5x to 10,000 (1000 * 100 / 10), the latter with a thousands separator.
    EXPECT_EQ(high.values, "200\n10,000");
    // This text comes from the second map, which is keyed by the tile's name; High has no
    // description in the level itself.
    EXPECT_EQ(high.description, "The best");
    // Index 1 is Wild, which has neither pay rows nor a trigger, so the heading stays empty along
    // with the values.
    EXPECT_TRUE(content.tiles[1].values.empty());
    EXPECT_TRUE(content.tiles[1].property.empty());
    // Index 4 is Told, the symbol whose level entry carries a Description and no pay rows.
    EXPECT_FALSE(content.tiles[4].listed);
    ASSERT_EQ(content.winlines.size(), 2u);
    EXPECT_EQ(content.winlines[1], (paytable::Line{0, 1, 2}));
}

// The level map is empty and "Rules" holds a number where rules would be. Both must end as empty
// lists, since the pages are built from them.
TEST(PayTableContentTest, MissingFilesGiveEmptyPagesNotACrash) {
    const auto content = paytable::buildPayTableContent({}, mapOf(R"({"Rules": 3})"), 100);
    EXPECT_TRUE(content.tiles.empty());
    EXPECT_TRUE(content.winlines.empty());
    EXPECT_TRUE(content.howToPlay.empty());
}

class PayTableScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        levelPath = std::string(SLOTS_CONTENT_DIR) + "/levels/level0/";
        engine::FileUtils::getInstance().addSearchPath(levelPath + "gfx/HDR", false);
        // A failed ASSERT here ends SetUp and keeps the test body from running, so no test works
        // on a table without its tile pictures.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(
            levelPath + "gfx/HDR/LevelTiles.plist"));
        // Texts are held statically, so whatever an earlier test loaded is dropped before the
        // language is chosen and its file read.
        LocalizationHandler::clear();
        LocalizationHandler::setCurrentLanguage("en");
        ASSERT_TRUE(LocalizationHandler::loadCurrentLanguageFile(
            std::string(SLOTS_CONTENT_DIR) + "/data/", "GameText"));
    }
    // The search path and the texts belong to the whole test program, not to this fixture. The
    // path removed must be the same string that SetUp added.
    void TearDown() override {
        engine::FileUtils::getInstance().removeSearchPath(levelPath + "gfx/HDR");
        LocalizationHandler::clear();
    }

    // The returned reference keeps the table alive after it has left the popup layer, which lets a
    // test ask for its parent once it is closed. Two frames run first, so tests look at a table
    // that has been through the game loop.
    engine::RefPtr<PayTable> open() {
        engine::RefPtr<PayTable> table = PayTable::create();
        EXPECT_TRUE(table);
        screen.popupLayer->addChild(table);
        table->showPaytable(levelPath, 1000);
        screen.frames(2);
        return table;
    }

    // A missing label gives an empty string, so the comparison in the test fails with a readable
    // message instead of a null access.
    static std::string header(PayTable& table) {
        auto* label = table.getDescendantByName<engine::Text>("header_label");
        return label ? label->getString() : "";
    }

    GameScreen screen;
    std::string levelPath;
};

TEST_F(PayTableScreenTest, PagesAreBuiltOnceAndTheButtonsStopAtTheEnds) {
    engine::RefPtr<PayTable> table = open();
    ASSERT_TRUE(table->getPage(1));
    EXPECT_EQ(header(*table), "PAY TABLE");
    auto* tiles = table->getPage(1)->getDescendantByName<engine::ListView>("tiles_list");
    ASSERT_TRUE(tiles);
    // level0: ten symbols, all landing in the base game.
    EXPECT_EQ(tiles->getItems().size(), 10u);
    // The picture is written only when the environment variable names a folder; the outcome of the
    // test does not depend on it.
    if (const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR")) {
        engine::saveImagePng(screen.draw(), std::string(dir) + "/paytable_page1.png");
    }

    auto* left = table->getDescendantByName<engine::Node>("left_scroll_button");
    auto* right = table->getDescendantByName<engine::Node>("right_scroll_button");
    ASSERT_TRUE(left && right);
    // Page 1 is the first page, so this tap must leave the number at 1 rather than wrap round to
    // the last page.
    screen.tapNode(left);
    EXPECT_EQ(table->getCurrentPage(), 1);
    screen.tapNode(right);
    EXPECT_EQ(table->getCurrentPage(), 2);
    // The pointer is kept to be compared after leaving and returning: the same address shows that
    // the page was hidden and shown again, not rebuilt.
    engine::Node* pageTwo = table->getPage(2);
    ASSERT_TRUE(pageTwo);
    EXPECT_FALSE(table->getPage(1)->isVisible());
    EXPECT_EQ(header(*table), "WIN LINES");
    screen.tapNode(left);
    EXPECT_TRUE(table->getPage(1)->isVisible());
    EXPECT_FALSE(pageTwo->isVisible());
    screen.tapNode(right);
    EXPECT_EQ(table->getPage(2), pageTwo) << "page 2 is built once";
    // The first of these taps goes from page 2 to 3, the second has nowhere to go and must leave
    // the page at 3.
    screen.tapNode(right);
    screen.tapNode(right);
    EXPECT_EQ(table->getCurrentPage(), 3);
    EXPECT_EQ(header(*table), "HOW TO PLAY");
    auto* bullets = table->getPage(3)->getDescendantByName<engine::ListView>("how_to_play_list");
    ASSERT_TRUE(bullets);
    EXPECT_EQ(bullets->getItems().size(), table->getContent().howToPlay.size());
    // Without this check, an empty list and empty content would agree in the line above and the
    // test would prove nothing.
    EXPECT_FALSE(bullets->getItems().empty());
}

TEST_F(PayTableScreenTest, WinLinesAreNumberedInOrderAndTheBackKeyCloses) {
    engine::RefPtr<PayTable> table = open();
    table->rightButtonClicked();
    screen.frames(1);
    auto* lines = table->getPage(2)->getDescendantByName<engine::ListView>("win_lines_list");
    ASSERT_TRUE(lines);
    int expected = 1;
    // The list is nested: rows hold blocks, and blocks hold a number among other children. The
    // cast picks out the number labels, and the counter runs on across blocks and rows, so a gap,
    // a repeat or a swapped line shows up as a mismatch.
    for (const auto& row : lines->getItems()) {
        for (const auto& block : row->getChildren()) {
            for (const auto& child : block->getChildren()) {
                if (auto* number = dynamic_cast<engine::Text*>(child.get())) {
                    EXPECT_EQ(number->getString(), std::to_string(expected));
                    ++expected;
                }
            }
        }
    }
    // The counter stands one past the last number seen, so 20 lines leave it at 21. This also
    // catches a list with no labels, where the loop would compare nothing.
    EXPECT_EQ(expected - 1, 20) << "level0 has 20 win lines";

    // The screen is drawn before the back key, while the page is still there to be seen.
    const engine::Image picture = screen.draw();
    if (const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR")) {
        engine::saveImagePng(picture, std::string(dir) + "/paytable_page2.png");
    }
    screen.backKey();
    EXPECT_FALSE(table->getParent()) << "the back key closes the pay table";
}

}  // namespace
