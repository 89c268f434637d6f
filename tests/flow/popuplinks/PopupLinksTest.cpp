/*
 * Checks the links that put a popup or bonus game into a chain: the end of a game mode, the hidden
 * selection of free spins, and the bonus round. Each test runs the link with a counting step
 * behind it, then taps, presses the back key or lets time pass on a test screen, and watches when
 * the counter moves. The bonus tests also follow the money from the payout to the player's
 * credits, and one of them on to the storage. The fixture shares its storage with the player, so
 * saved values can be read directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/bonus/screens/BonusGamePickAnObject.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/IDataStorageManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/flow/BonusGameLink.h"
#include "game/flow/Chain.h"
#include "game/flow/FunctionLink.h"
#include "game/flow/GameModeEndedPopupLink.h"
#include "game/flow/HiddenSelectionPopupLink.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/popup/HiddenSelection.h"
#include "game/popup/NormalPopup.h"
#include "game/popup/TemplatePopup.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "tests/hud/ScreenTestSupport.h"
#include "tests/support/NodeQueries.h"
#include "tests/support/StorageDoubles.h"
#include "tests/support/TestFiles.h"

namespace {

using storage_doubles::MemoryStorage;

using test_files::readText;

using node_queries::shownChild;

class PopupLinksTest : public ::testing::Test {
protected:
    PopupLinksTest()
        : settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json"),
          storage(std::make_shared<MemoryStorage>()),
          player(settings, storage, true),
          modes(screen.director.getEventDispatcher()) {}

    // A chain of the link under test and a step that records that the chain went on.
    void runChain(std::shared_ptr<ILink> link) {
        Chain chain;
        chain.addLink(std::move(link));
        chain.addLink(std::make_shared<FunctionLink>([this] { ++handedOver; }));
        chain.getFirstLink()->process();
    }

    // Stays first, because modes is constructed with the event dispatcher of this screen's
    // director.
    GameScreen screen;
    GameSettingsManager settings;
    std::shared_ptr<MemoryStorage> storage;
    PlayerProgressManager player;
    GameModeManager modes;
    GameOutcomeStorage outcome;
    int handedOver = 0;
};

TEST_F(PopupLinksTest, DirectModeEndShowsNothingAndHandsOverAtOnce) {
    runChain(std::make_shared<GameModeEndedPopupLink>(outcome, GameMode::FreeSpin,
                                                      TransitionType::Direct));
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
}

TEST_F(PopupLinksTest, ModeEndPopupShowsTheModesCreditsAndWaitsForItsAnimation) {
    // The mode is set before the result is booked, so the credits count for the free spins the
    // popup reports on.
    outcome.setCurrentGameMode(GameMode::FreeSpin);
    outcome.spinIsStarting(100);
    outcome.setBonusGameResults(1234567);  // what the mode won, as the bonus game books it
    runChain(std::make_shared<GameModeEndedPopupLink>(outcome, GameMode::FreeSpin,
                                                      TransitionType::DirectFreeSpinPopup));
    auto* popup = shownChild<GameModeEndPopup>(screen.popupLayer);
    ASSERT_NE(popup, nullptr);
    auto* credits = popup->getDescendantByName<engine::Text>("CreditsText");
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->getString(), "1,234,567");
    EXPECT_EQ(handedOver, 0);
    screen.seconds(1.0f);
    EXPECT_EQ(handedOver, 0) << "the popup's animation is still playing";
    // Six seconds in all have passed by now, enough for the popup to finish and remove itself
    // without a tap.
    screen.seconds(5.0f);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(shownChild<GameModeEndPopup>(screen.popupLayer), nullptr);
}

// Adds level 3 and a way to enter free spins through a hidden selection. The level is loaded
// before modes receives a pointer to its data.
class HiddenSelectionLinkTest : public PopupLinksTest {
protected:
    HiddenSelectionLinkTest() {
        EXPECT_TRUE(levels.load(
            readText(std::string(SLOTS_SOURCE_DIR) + "/content/levels/level3/LevelConfig.json"),
            3));
        modes.setLevelData(&levels.getLevelData(3));
    }
    // Enters free spins with the given values as the choices on offer. The count is set after the
    // mode change, so each test starts from a known 3 spins whatever the change itself did.
    void startHiddenSelection(std::vector<int> values) {
        TriggerTransition transition;
        transition.tileId = 99;
        transition.priority = 0;
        transition.targetMode = GameMode::FreeSpin;
        transition.transitionType = TransitionType::HiddenSelectionPopup;
        transition.rewardOptions.values = std::move(values);
        modes.updateGameMode({transition});
        modes.setFreeSpinsLeft(3);
    }
    LevelManager levels;
};

TEST_F(HiddenSelectionLinkTest, TheChosenChestReplacesTheFreeSpinsLeft) {
    // All five values are equal, so the result does not depend on which chest the lookup by name
    // finds.
    startHiddenSelection({1000, 1000, 1000, 1000, 1000});
    runChain(std::make_shared<HiddenSelectionPopupLink>(modes));
    auto* selection = shownChild<HiddenSelection>(screen.popupLayer);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(handedOver, 0);
    screen.seconds(3.0f);  // the chests appear
    engine::Node* chest = selection->getDescendantByName("closedChest");
    ASSERT_NE(chest, nullptr);
    screen.tapNode(chest);
    screen.seconds(4.0f);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(modes.getFreeSpinsLeft(), 1000) << "replaced, not added to the 3 left";
}

TEST_F(HiddenSelectionLinkTest, NoOptionsKeepTheFreeSpinsAndTheChainGoesOn) {
    // With nothing to choose from, the link must hand over without waiting for a tap and leave the
    // 3 spins alone.
    startHiddenSelection({});
    runChain(std::make_shared<HiddenSelectionPopupLink>(modes));
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(modes.getFreeSpinsLeft(), 3);
}

TEST_F(PopupLinksTest, BonusPayoutIsBookedBeforeTheMessageAndTheChainWaitsForOk) {
    player.setCurrentLevel(1);
    // Seeding with 7 both here and again before the link runs makes the link play the same round
    // as this trial call. A random draw added between the second seeding and the link's own round
    // would break the expected amount.
    MagiLairBonusGameSimulator::seed(7);
    const int expected = MagiLairBonusGameSimulator::simulate(player.getPlayerCurrentBet(), {}).win;
    MagiLairBonusGameSimulator::seed(7);
    outcome.setCurrentGameMode(GameMode::BonusGame);
    const long long before = player.getCurrentCredits();
    BonusGamesManager bonusGames;
    long long reported = -1;
    auto link =
        std::make_shared<BonusGameLink>(outcome, player, bonusGames, BonusGamesManager::MAGI_LAIR);
    link->setOnPayout([&](long long credits) { reported = credits; });
    runChain(link);
    // Drops the test's own reference, so the link has to be kept alive by the box it is showing.
    link.reset();

    // No frame has run since the chain started, so the payout must be booked and saved while the
    // link is being processed, not when the player confirms it.
    EXPECT_EQ(player.getCurrentCredits(), before + expected);
    EXPECT_EQ(storage->values[PlayerProgressManager::CREDITS_KEY],
              std::to_string(before + expected))
        << "saved before anything is shown";
    EXPECT_EQ(outcome.getGameModeCredits(GameMode::BonusGame), expected);
    EXPECT_EQ(reported, expected);
    auto* box = shownChild<NormalPopup>(screen.popupLayer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(handedOver, 0);
    screen.seconds(2.0f);
    EXPECT_EQ(handedOver, 0);
    engine::Node* ok = box->getDescendantByName("Btn_Ok");
    ASSERT_NE(ok, nullptr);
    screen.tapNode(ok);
    screen.frames(2);
    EXPECT_EQ(handedOver, 1);
    // Confirming the box must not add the win again.
    EXPECT_EQ(player.getCurrentCredits(), before + expected) << "paid once";
}

TEST_F(PopupLinksTest, BonusBoxClosedWithTheBackKeyAlsoGoesOn) {
    BonusGamesManager bonusGames;
    runChain(std::make_shared<BonusGameLink>(outcome, player, bonusGames,
                                             BonusGamesManager::PICK_AN_OBJECT));
    ASSERT_NE(shownChild<NormalPopup>(screen.popupLayer), nullptr);
    // The back key has to reach the same hand-over as the Ok button, or the chain would wait for
    // good.
    screen.backKey();
    screen.frames(2);
    EXPECT_EQ(handedOver, 1);
}

TEST_F(PopupLinksTest, UnknownBonusGamePaysNothingAndDoesNotStallTheChain) {
    BonusGamesManager bonusGames;
    const long long before = player.getCurrentCredits();
    // A name the manager does not know still brings up the message box, and Ok leads on with the
    // credits unchanged.
    runChain(std::make_shared<BonusGameLink>(outcome, player, bonusGames, "Roulette"));
    auto* box = shownChild<NormalPopup>(screen.popupLayer);
    ASSERT_NE(box, nullptr);
    screen.tapNode(box->getDescendantByName("Btn_Ok"));
    screen.frames(2);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(player.getCurrentCredits(), before);
}

TEST_F(PopupLinksTest, BonusOnItsScreenPaysThePickedPrizeOnceAndGoesOn) {
    BonusGamesManager bonusGames;
    const long long before = player.getCurrentCredits();
    long long reported = -1;
    auto link = std::make_shared<BonusGameLink>(outcome, player, bonusGames,
                                                BonusGamesManager::PICK_AN_OBJECT);
    // Giving the link a screen makes it play the round there instead of showing the message box
    // with the result.
    link->setScreen("levels/level2/", "HDR");
    link->setOnPayout([&](long long credits) { reported = credits; });
    runChain(link);
    link.reset();
    auto* game = shownChild<BonusGamePickAnObject>(screen.popupLayer);
    ASSERT_NE(game, nullptr) << "the round is played on its screen";
    EXPECT_EQ(shownChild<NormalPopup>(screen.popupLayer), nullptr);
    screen.frames(2);
    screen.tapNode(game->getObjectButton(2));
    // Button 2 is expected to pay the prize at index 1. The prize is read now because the game
    // leaves the screen before the checks below, and the pointer must not be used after that.
    const long long prize = game->getPrizes()[1];
    EXPECT_EQ(handedOver, 0);
    screen.seconds(4.0f);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(reported, prize);
    EXPECT_EQ(player.getCurrentCredits(), before + prize) << "paid once";
    EXPECT_EQ(shownChild<NormalPopup>(screen.popupLayer), nullptr)
        << "the screen showed the payout; no message box after it";
}

TEST_F(PopupLinksTest, BonusScreenTakenAwayUnfinishedIsPlayedOutAndPaidOnce) {
    BonusGamesManager bonusGames;
    const long long before = player.getCurrentCredits();
    auto link = std::make_shared<BonusGameLink>(outcome, player, bonusGames,
                                                BonusGamesManager::PICK_AN_OBJECT);
    link->setScreen("levels/level2/", "HDR");
    runChain(link);
    link.reset();
    auto* game = shownChild<BonusGamePickAnObject>(screen.popupLayer);
    ASSERT_NE(game, nullptr);
    // Copied, because removing the popup layer's children destroys the game that owns the list.
    std::vector<int> prizes = game->getPrizes();
    // The player leaves the level: the scene drops its popups.
    screen.popupLayer->removeAllChildren();
    screen.frames(2);
    const long long paid = player.getCurrentCredits() - before;
    EXPECT_NE(std::find(prizes.begin(), prizes.end(), paid), prizes.end())
        << "one of the round's prizes, paid once: " << paid;
    EXPECT_EQ(handedOver, 0) << "the chain of a level left behind does not go on";
}

}  // namespace
