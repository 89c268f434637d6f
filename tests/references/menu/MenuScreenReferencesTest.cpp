// The menu popups, the pay table pages, the two bonus games and the level-up celebration
// against their reference screenshots, each with one element hidden to show the tolerance
// would notice it missing, and each closed by a tap and by the back key leaving nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/bonus/BonusGamePickAnObjectSimulator.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/bonus/screens/BonusGamePickAnObject.h"
#include "game/bonus/screens/MagiLairBonusGame.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/hud/LevelUpAnimation.h"
#include "game/levels/BundleManager.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/popup/CollectCoinsPopup.h"
#include "game/popup/FreeCoinsPopup.h"
#include "game/popup/GameMenuPopup.h"
#include "game/popup/PayTable.h"
#include "game/popup/SettingsPopup.h"
#include "game/popup/WallOfferPopup.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"
#include "tests/references/ReferenceCheck.h"

namespace {

// Opens popups, pay table pages, bonus games and the level-up celebration, compares them with
// stored pictures and then closes them or plays them to the end. The fixture builds the managers
// these screens need, and add() puts most of the screens on the popup layer. The callbacks count
// closings and payments, so a double payment shows as clearly as a missing one. Each test ends
// with expectNothingLeft(), which compares the scene with its state at the start. This value is
// the usual tolerance; a case may set a tighter one.
constexpr double TOLERANCE = 0.01;

// The order of the members matters: player takes the event dispatcher of screen, assets is built
// from levels and winAnimations, and bundles from nearly all of the others. A member moved above
// one it refers to would be built from an object that does not exist yet.
class MenuScreenReferencesTest : public ::testing::Test {
protected:
    // The texts are checked with EXPECT because gtest's ASSERT macros cannot be used in a
    // constructor.
    MenuScreenReferencesTest()
        : settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json"),
          player(settings, nullptr, false, &screen.director.getEventDispatcher()) {
        LocalizationHandler::clear();
        LocalizationHandler::setCurrentLanguage("en");
        EXPECT_TRUE(LocalizationHandler::loadCurrentLanguageFile(
            std::string(SLOTS_SOURCE_DIR) + "/content/data/", "GameText"));
        // The scene has children of its own, so leftovers are measured against this count and not
        // against zero.
        startChildren = screen.scene->getChildrenCount();
    }
    // The destructor body runs before any member is destroyed, so open popups are removed while
    // the player and bundles they were given still exist.
    ~MenuScreenReferencesTest() override {
        screen.popupLayer->removeAllChildren();
        AdsHandler::destroyInstance();
        LocalizationHandler::clear();
    }

    // Returns a raw pointer, good while the layer holds the node. A test that looks at a screen
    // after it has closed has to keep its own RefPtr, as the pay table test does. A null node
    // records a failure and comes back as null.
    engine::Node* add(engine::RefPtr<engine::Node> node) {
        EXPECT_TRUE(node);
        if (node) {
            screen.popupLayer->addChild(node);
        }
        return node.get();
    }
    // A null root and a missing name both record a failure carrying the name and give null, so a
    // renamed node can be told from the output.
    static engine::Node* find(engine::Node* root, const char* name) {
        engine::Node* node = root ? root->getDescendantByName(name) : nullptr;
        EXPECT_TRUE(node) << name;
        return node;
    }
    // Looks at the scene as well as the popup layer, since a screen may add nodes beside the
    // layer. The celebration test depends on this, as it puts its screen directly on the scene.
    void expectNothingLeft() {
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u) << "the screen left something";
        EXPECT_EQ(screen.scene->getChildrenCount(), startChildren);
    }

    GameScreen screen;
    GameSettingsManager settings;
    PlayerProgressManager player;
    std::size_t startChildren = 0;
    LevelManager levels;
    WinAnimationsManager winAnimations;
    LevelAssetsManager assets{levels, winAnimations};
    BonusGamesManager bonusGames;
    BundleManager bundles{"HDR",  levels,     assets,
                          player, bonusGames, screen.director.getEventDispatcher()};
};

TEST_F(MenuScreenReferencesTest, TheMenuPopupsMatchTheirReferencesAndCloseByTapOrBackKey) {
    // One popup with the way to open it and what to expect of it. The open function is handed a
    // callback that counts closings; the game menu takes none, so its callsBack is false and its
    // count has to stay 0.
    struct Case {
        const char* name;
        std::function<engine::RefPtr<engine::Node>(std::function<void()> closed)> open;
        const char* hidden;   // the element whose absence must show
        const char* closeBy;  // the button that closes it
        bool callsBack;       // it tells its caller it closed
        double tolerance;     // small popups are held to a tighter match
    };
    const std::vector<Case> cases = {
        {"settings",
         [](std::function<void()> closed) -> engine::RefPtr<engine::Node> {
             return SettingsPopup::create(closed);
         },
         "soundCheckbox", "closeButton", true, 0.002},
        {"free_coins",
         [this](std::function<void()> closed) -> engine::RefPtr<engine::Node> {
             return FreeCoinsPopup::create(player, closed);
         },
         "shareButton", "closeButton", true, TOLERANCE},
        {"coins_earned",
         [this](std::function<void()> closed) -> engine::RefPtr<engine::Node> {
             // The amount has to agree with the 10000 that the credit check in the loop expects.
             return CollectCoinsPopup::create(player, 10000, closed);
         },
         "collectButton", "collectButton", true, TOLERANCE},
        {"offer_wall",
         [](std::function<void()> closed) -> engine::RefPtr<engine::Node> {
             return WallOfferPopup::create(closed);
         },
         "okButton", "closeButton", true, TOLERANCE},
        {"game_menu",
         [this](std::function<void()>) -> engine::RefPtr<engine::Node> {
             return GameMenuPopup::create(bundles, player);
         },
         "paytableButton", "closeButton", false, TOLERANCE},
    };
    for (const Case& c : cases) {
        // Each popup is opened twice, because the tap and the back key each need a fresh one to
        // close.
        for (const bool byBackKey : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byBackKey ? " back key" : " tap"));
            int closes = 0;
            // The player is shared by all rounds, so its credits keep growing and the check uses
            // the difference. The coins-earned popup has to add 10000 in the tap round and another
            // 10000 in the back key round.
            const std::int64_t credits = player.getCurrentCredits();
            engine::Node* popup = add(c.open([&] { ++closes; }));
            ASSERT_TRUE(popup);
            screen.frames(2);
            if (!byBackKey) {
                // For the coins-earned popup the hidden element is also the button tapped next, so
                // the tap counts on the comparison having put it back.
                expectReferenceWithElement(screen, c.name, c.tolerance, find(popup, c.hidden));
                screen.tapNode(find(popup, c.closeBy));
            } else {
                screen.backKey();
            }
            // Gives the popup time to finish closing before the callback, credits and leftovers
            // are checked.
            screen.seconds(1.0f);
            EXPECT_EQ(closes, c.callsBack ? 1 : 0);
            // Only the coins-earned popup pays, and once.
            EXPECT_EQ(player.getCurrentCredits() - credits,
                      std::string(c.name) == "coins_earned" ? 10000 : 0);
            expectNothingLeft();
        }
    }
}

TEST_F(MenuScreenReferencesTest, EachPayTablePageMatchesItsReferenceAndTheTableCloses) {
    const std::string levelPath = std::string(SLOTS_CONTENT_DIR) + "/levels/level0/";
    engine::FileUtils::getInstance().addSearchPath(levelPath + "gfx/HDR", false);
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(
        levelPath + "gfx/HDR/LevelTiles.plist"));
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        // Held here so that getParent() can still be asked after the table has left the layer.
        engine::RefPtr<PayTable> table = PayTable::create();
        ASSERT_TRUE(table);
        add(table);
        table->showPaytable(levelPath, 1000);
        screen.frames(2);
        if (!byBackKey) {
            // Page 1 without its first symbol, page 2 without its win lines, page 3 without
            // its bullet points.
            const char* lists[] = {"tiles_list", "win_lines_list", "how_to_play_list"};
            // The names in lists are picked by page - 1, so the array needs one entry for each of
            // the PAGE_COUNT pages.
            for (int page = 1; page <= PayTable::PAGE_COUNT; ++page) {
                SCOPED_TRACE(page);
                // From page 2 on this also proves that the tap at the end of the previous pass
                // turned the page.
                ASSERT_EQ(table->getCurrentPage(), page);
                engine::Node* list = find(table->getPage(page), lists[page - 1]);
                engine::Node* hidden =
                    page == 1 ? list->getDescendantByName("tile_info_bg_0") : list;
                expectReferenceWithElement(screen, "paytable_page" + std::to_string(page),
                                           TOLERANCE, hidden);
                // Tapped on the last page too, after which the table must still be open for its
                // close button to be found.
                screen.tapNode(find(table.get(), "right_scroll_button"));
                screen.frames(1);
            }
            screen.tapNode(find(table.get(), "close_button"));
        } else {
            screen.backKey();
        }
        screen.frames(1);
        EXPECT_FALSE(table->getParent());
        expectNothingLeft();
    }
    engine::FileUtils::getInstance().removeSearchPath(levelPath + "gfx/HDR");
}

TEST_F(MenuScreenReferencesTest, TheBonusGamesMatchTheirReferencesAndPayOnce) {
    std::vector<std::pair<int, int>> payouts;
    // Keeps every payment as a pair, so comparing the whole vector checks the number of payments
    // along with their values.
    const auto record = [&](int win, int detail) { payouts.emplace_back(win, detail); };

    // Seeded before the game is shown, so the cards are the same on every run and the picture can
    // be compared.
    MagiLairBonusGameSimulator::seed(5);
    auto cards = MagiLairGameScreen::showMagiLairBonusGame(screen.popupLayer, 1000, record,
                                                           "levels/none/", "HDR", {});
    ASSERT_TRUE(cards);
    screen.frames(2);
    expectReferenceWithElement(screen, "card_bonus_game", TOLERANCE, cards->getCard(0));
    // The back key does not leave a bonus game that pays: it stays until a pair is found.
    screen.backKey();
    EXPECT_TRUE(cards->getParent());
    // The positions of the pair are looked up by value instead of being written down. The pair of
    // fives is worth 5 times the 1000 passed in, which is the 5000 expected below.
    const std::vector<int> values = cards->getValues();
    std::vector<int> fives;
    for (int k = 0; k < 12; ++k) {
        if (values[k] == 5) {
            fives.push_back(k);
        }
    }
    ASSERT_EQ(fives.size(), 2u);
    screen.tapNode(cards->getCardButton(fives[0]));
    // Lets the first card react before the second one is tapped.
    screen.seconds(0.5f);
    screen.tapNode(cards->getCardButton(fives[1]));
    // Long enough for the game to show its result, pay and remove itself, since nothing here
    // closes it.
    screen.seconds(14.0f);
    EXPECT_EQ(payouts, (std::vector<std::pair<int, int>>{{5000, 60}}));
    expectNothingLeft();

    // The record callback is shared by both games, so the first payment has to be cleared before
    // the second game.
    payouts.clear();
    BonusGamePickAnObjectSimulator::seed(11);
    auto pick = BonusGamePickAnObjectHandler::showBonusGame(screen.popupLayer, 250, record,
                                                            "levels/none/", "HDR", {});
    ASSERT_TRUE(pick);
    screen.frames(2);
    expectReferenceWithElement(screen, "pick_an_object", TOLERANCE, pick->getObjectButton(2));
    screen.backKey();
    EXPECT_TRUE(pick->getParent());
    screen.tapNode(pick->getObjectButton(2));
    // The payment expected is entry 1 of the prizes, although the object tapped is number 2. It is
    // read before the wait, because the screen is gone afterwards.
    const int hidden = pick->getPrizes()[1];
    screen.seconds(5.0f);
    EXPECT_EQ(payouts, (std::vector<std::pair<int, int>>{{hidden, 0}}));
    expectNothingLeft();
}

TEST_F(MenuScreenReferencesTest, TheLevelUpCelebrationMatchesItsReferenceAndPaysOnce) {
    int collects = 0, finishes = 0;
    auto celebration = LevelUpAnimation::create(
        7, 5000, 250, "", false, nullptr, [&] { ++collects; }, nullptr, [&] { ++finishes; }, true);
    ASSERT_TRUE(celebration);
    // Goes on the scene itself and not on the popup layer, so the scene's child count is what
    // shows whether it removed itself.
    screen.scene->addChild(celebration);
    screen.seconds(1.5f);
    // Makes sure the celebration has reached its offer; a picture taken in another state would
    // fail for a reason hard to read.
    ASSERT_EQ(celebration->getState(), LevelUpAnimation::STATE_REWARD_OFFER);
    expectReferenceWithElement(screen, "level_up", TOLERANCE,
                               find(celebration->getRoot(), "btnCollect"));
    screen.tapNode(find(celebration->getRoot(), "btnCollect"));
    // The second tap follows with no frames played in between, as an impatient player's would, and
    // must not collect again.
    screen.tapNode(find(celebration->getRoot(), "btnCollect"));
    screen.seconds(2.0f);
    EXPECT_EQ(collects, 1);
    EXPECT_EQ(finishes, 1);
    expectNothingLeft();
}

}  // namespace
