/*
 * Tests the popups reached from the game menu: the menu itself, pay table, settings, earned coins,
 * free coins and the offer notice. The fixture supplies a screen, settings, a player and the
 * loaded texts; a test puts a popup on the popup layer and works it by taps and the back key.
 * Results are read from posted events, the player's credits, the sound volumes and the count of
 * close callbacks. Several tests press twice, because an event, a payment or a close must not be
 * repeated by accident.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Text.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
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
#include "game/sound/SoundsHandler.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

// The menu popups on a phone-sized screen over a fresh player (the packaged settings) and the
// game's English texts.
class MenuPopupsTest : public ::testing::Test {
protected:
    // The player takes the settings and the screen's event dispatcher, so both members must be
    // declared, and thus built, before it.
    MenuPopupsTest()
        : settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json"),
          player(settings, nullptr, false, &screen.director.getEventDispatcher()) {
        LocalizationHandler::clear();
        LocalizationHandler::setCurrentLanguage("en");
        EXPECT_TRUE(LocalizationHandler::loadCurrentLanguageFile(
            std::string(SLOTS_SOURCE_DIR) + "/content/data/", "GameText"));
    }
    ~MenuPopupsTest() override {
        // Popups go first, while the player and the counter that they refer to still exist;
        // members are destroyed only after this body ends.
        screen.popupLayer->removeAllChildren();
        AdsHandler::destroyInstance();
        LocalizationHandler::clear();
    }

    // Looks only at direct children of the popup layer and returns the last match, or null when
    // there is none. A pay table is a child of the menu, so this would not find it.
    template <class T>
    T* shown() const {
        T* found = nullptr;
        for (const auto& child : screen.popupLayer->getChildren()) {
            if (auto* node = dynamic_cast<T*>(child.get())) {
                found = node;
            }
        }
        return found;
    }

    // A null root is treated like a missing node. The assertion leaves only this helper, so the
    // calling test continues after a failure.
    void tap(engine::Node* root, const char* name) {
        engine::Node* node = root ? root->getDescendantByName(name) : nullptr;
        ASSERT_TRUE(node) << name;
        screen.tapNode(node);
    }

    // Writes a picture only when the environment variable names a directory; otherwise it does
    // nothing, and the test's outcome does not depend on it.
    void look(const std::string& name) {
        if (const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR")) {
            engine::saveImagePng(screen.draw(), std::string(dir) + "/" + name + ".png");
        }
    }

    GameScreen screen;
    GameSettingsManager settings;
    PlayerProgressManager player;
    int closed = 0;
};

class GameMenuPopupTest : public MenuPopupsTest {
protected:
    // Returns a raw pointer after the local reference ends, so the popup then lives through the
    // layer. A test that reads it after closing must hold its own reference. EXPECT_TRUE with a
    // return is used because ASSERT_TRUE cannot stand in a function that returns a value.
    GameMenuPopup* open() {
        auto popup = GameMenuPopup::create(bundles, player);
        EXPECT_TRUE(popup);
        if (!popup) {
            return nullptr;
        }
        screen.popupLayer->addChild(popup);
        screen.frames(1);
        return popup.get();
    }

    LevelManager levels;
    WinAnimationsManager winAnimations;
    // Members are built in declaration order: the assets need levels and winAnimations, and the
    // bundles need everything above them.
    LevelAssetsManager assets{levels, winAnimations};
    BonusGamesManager bonusGames;
    BundleManager bundles{"HDR",  levels,     assets,
                          player, bonusGames, screen.director.getEventDispatcher()};
};

TEST_F(GameMenuPopupTest, EachButtonPostsItsEventAndClosesOrStaysAsItShould) {
    struct Case {
        const char* button;
        const std::string& event;
        bool stays;
    };
    // The last column tells whether the menu remains on the layer after its button was tapped.
    const Case cases[] = {{"optionsButton", events::OPEN_SETTINGS_POPUP, false},
                          {"leaderboardButton", events::OPEN_LEADERBOARD_POPUP, true},
                          {"shopMenuButton", events::OPEN_PURCHASE_SHOP, false},
                          {"mainMenuButton", events::OPEN_MAIN_MENU_SCENE, true}};
    std::intptr_t leaderboardRows = 0;
    screen.director.getEventDispatcher().addCustomEventListener(
        events::OPEN_LEADERBOARD_POPUP,
        [&](engine::EventCustom& event) {
            // The user data pointer carries a plain number, the count of rows, and not an address;
            // it must not be dereferenced.
            leaderboardRows = reinterpret_cast<std::intptr_t>(event.getUserData());
        },
        6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        int* posted = screen.countEvent(c.event);
        GameMenuPopup* menu = open();
        ASSERT_TRUE(menu);
        // Two of the buttons close the menu on the first tap, so this reference keeps it valid for
        // the second tap and the parent check.
        engine::RefPtr<GameMenuPopup> held(menu);
        tap(menu, c.button);
        tap(menu, c.button);
        // Only the leaderboard button may post twice. The main menu button also leaves the menu
        // open but posts once, and the closing ones are gone by the second tap.
        EXPECT_EQ(*posted, c.stays && c.event != events::OPEN_MAIN_MENU_SCENE ? 2 : 1);
        EXPECT_EQ(menu->getParent() != nullptr, c.stays);
        // Removes a menu that stayed, so the next pass starts with an empty layer.
        screen.popupLayer->removeAllChildren();
    }
    EXPECT_EQ(leaderboardRows, 100);
}

TEST_F(GameMenuPopupTest, ThePayTableOpensOverTheMenuAndTheBackKeyClosesOneAtATime) {
    GameMenuPopup* menu = open();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->getDescendantByName<engine::Text>("paytableButtonLabel")->getString(),
              "PAYTABLE");
    look("game_menu");
    tap(menu, "paytableButton");
    PayTable* table = nullptr;
    for (const auto& child : menu->getChildren()) {
        // Keeps the first pay table found; once set, later children no longer change it.
        table = table ? table : dynamic_cast<PayTable*>(child.get());
    }
    ASSERT_TRUE(table);
    // Keeps the table alive so that its parent can be read after the back key removed it.
    engine::RefPtr<PayTable> heldTable(table);
    screen.backKey();
    EXPECT_FALSE(table->getParent()) << "the back key closes the pay table first";
    EXPECT_EQ(shown<GameMenuPopup>(), menu);
    screen.backKey();
    EXPECT_EQ(shown<GameMenuPopup>(), nullptr);
    // And the cross.
    menu = open();
    tap(menu, "closeButton");
    EXPECT_EQ(shown<GameMenuPopup>(), nullptr);
}

TEST_F(MenuPopupsTest, SettingsShowTheVolumesAndStoreTheChoice) {
    SoundsHandler& sounds = SoundsHandler::getInstance();
    // The sound handler is shared by the whole process, so its volumes are remembered here and put
    // back at the end.
    const float previousSound = sounds.getSoundVolume();
    const float previousMusic = sounds.getMusicVolume();
    // One volume is zero and the other is not, so the two boxes must start in different states.
    sounds.setSoundVolume(0.0f);
    sounds.setMusicVolume(0.5f);
    auto popup = SettingsPopup::create([this] { ++closed; });
    ASSERT_TRUE(popup);
    screen.popupLayer->addChild(popup);
    auto* sound = popup->getDescendantByName<engine::CheckBox>("soundCheckbox");
    auto* music = popup->getDescendantByName<engine::CheckBox>("musicCheckbox");
    ASSERT_TRUE(sound && music);
    EXPECT_FALSE(sound->isSelected());
    EXPECT_TRUE(music->isSelected());
    screen.tapNode(sound);
    EXPECT_TRUE(sound->isSelected());
    // Ticking the box sets the full volume, and clearing the music box sets zero; the earlier 0.5
    // is not kept.
    EXPECT_FLOAT_EQ(sounds.getSoundVolume(), 1.0f);
    screen.tapNode(music);
    EXPECT_FLOAT_EQ(sounds.getMusicVolume(), 0.0f);
    look("settings");
    screen.backKey();
    // The popup is already closed, so this second key must not raise the count.
    screen.backKey();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(popup->getParent());
    // And by its cross.
    popup = SettingsPopup::create([this] { ++closed; });
    screen.popupLayer->addChild(popup);
    tap(popup.get(), "closeButton");
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(popup->getParent());
    sounds.setSoundVolume(previousSound);
    sounds.setMusicVolume(previousMusic);
}

TEST_F(MenuPopupsTest, EarnedCoinsAreCreditedExactlyOnce) {
    for (const char* how : {"collectButton", "closeButton", "back key"}) {
        SCOPED_TRACE(how);
        closed = 0;
        // Read again in each pass, because the player is shared and every pass adds 10,000.
        const long long before = player.getCurrentCredits();
        auto popup = CollectCoinsPopup::create(player, 10000, [this] { ++closed; });
        ASSERT_TRUE(popup);
        screen.popupLayer->addChild(popup);
        EXPECT_EQ(popup->getDescendantByName<engine::Text>("coinsAmountTxt")->getString(),
                  "10,000 COINS");
        // Compared as a string, since == on two char pointers would compare addresses. "back key"
        // is not a node name, so it must not reach tap().
        if (std::string(how) == "back key") {
            screen.backKey();
        } else {
            tap(popup.get(), how);
        }
        // Pressed again while the coins fly.
        screen.backKey();
        tap(popup.get(), "collectButton");
        // The credit is booked at the press, while the close callback waits for the coins to
        // finish flying.
        EXPECT_EQ(player.getCurrentCredits(), before + 10000);
        EXPECT_EQ(closed, 0);
        screen.seconds(0.8f);
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(popup->getParent());
        // The end of the flight must not pay a second time.
        EXPECT_EQ(player.getCurrentCredits(), before + 10000);
    }
}

TEST_F(MenuPopupsTest, FreeCoinsWithoutAdsOrShareOffersNothingAndClosesOnce) {
    // The fixture sets up neither ads nor sharing, so both offers start disabled.
    auto popup = FreeCoinsPopup::create(player, [this] { ++closed; });
    ASSERT_TRUE(popup);
    screen.popupLayer->addChild(popup);
    screen.frames(1);
    ASSERT_TRUE(popup->getVideoButton());
    EXPECT_FALSE(popup->getVideoButton()->isEnabled());
    EXPECT_FALSE(popup->getOfferButton()->isEnabled());
    EXPECT_EQ(popup->getDescendantByName<engine::Text>("watchVideoTxt")->getString(),
              "Watch a video and get 10,000 coins");
    look("free_coins");
    const long long before = player.getCurrentCredits();
    // Taps on the disabled buttons must leave the popup open and the credits unchanged.
    screen.tapNode(popup->getVideoButton());
    screen.tapNode(popup->getOfferButton());
    EXPECT_EQ(popup->getParent(), screen.popupLayer);
    EXPECT_EQ(player.getCurrentCredits(), before);
    screen.backKey();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(popup->getParent());
    // And by its cross.
    popup = FreeCoinsPopup::create(player, [this] { ++closed; });
    screen.popupLayer->addChild(popup);
    tap(popup.get(), "closeButton");
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(popup->getParent());
}

TEST_F(MenuPopupsTest, FreeCoinsCloseWhenTheirCoinsEarnedOrOfferNoticeCloses) {
    const long long before = player.getCurrentCredits();
    auto popup = FreeCoinsPopup::create(player, [this] { ++closed; });
    ASSERT_TRUE(popup);
    screen.popupLayer->addChild(popup);
    // The video was watched.
    popup->openCoinCollectPopup(FreeCoinsPopup::VIDEO_REWARD);
    // The popup only hides its content and stays on the layer, as it still has to close and call
    // back later.
    EXPECT_FALSE(popup->getDescendantByName("content")->isVisible());
    auto* earned = shown<CollectCoinsPopup>();
    ASSERT_TRUE(earned);
    // The back key goes to the earned coins popup, which pays and then takes the free coins popup
    // with it after the flight.
    screen.backKey();
    screen.seconds(0.8f);
    EXPECT_EQ(player.getCurrentCredits(), before + 10000);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(popup->getParent());

    closed = 0;
    popup = FreeCoinsPopup::create(player, [this] { ++closed; });
    screen.popupLayer->addChild(popup);
    popup->openWallOfferPopup();
    auto* notice = shown<WallOfferPopup>();
    ASSERT_TRUE(notice);
    look("wall_offer");
    // The back key belongs to the notice while it is up.
    screen.backKey();
    // Closing the notice also closes the popup behind it at once, without a wait.
    EXPECT_EQ(shown<WallOfferPopup>(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(popup->getParent());
    // The 10,000 are from the video part above, as the balance was read only once at the start;
    // the notice itself adds nothing.
    EXPECT_EQ(player.getCurrentCredits(), before + 10000);
}

TEST_F(MenuPopupsTest, TheOfferNoticeClosesByItsOkButton) {
    auto popup = WallOfferPopup::create([this] { ++closed; });
    ASSERT_TRUE(popup);
    screen.popupLayer->addChild(popup);
    tap(popup.get(), "okButton");
    // The local reference keeps the closed popup valid for this second tap, which must not call
    // back again.
    tap(popup.get(), "okButton");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(popup->getParent());
}

}  // namespace
