/*
 * Builds the in-level menu from its layout and ties its buttons to their actions. create() hands
 * out a popup only after init() has found the content box and wired the buttons. A tap plays the
 * click sound, then runs the button's own action, which posts an event through the node's
 * dispatcher, closes the menu, or opens the pay table on top of it. The settings and shop buttons
 * also remove the menu after posting, while the leaderboard and pay table leave it open
 * underneath.
 */
#include "game/popup/GameMenuPopup.h"

#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/levels/BundleManager.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/popup/PayTable.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

namespace {
void post(engine::Node& from, const std::string& event, void* data = nullptr) {
    from.getEventDispatcher().dispatchCustomEvent(event, data);
}
}  // namespace

engine::RefPtr<GameMenuPopup> GameMenuPopup::create(const BundleManager& bundles,
                                                    const PlayerProgressManager& progress) {
    auto popup = engine::RefPtr<GameMenuPopup>::adopt(new GameMenuPopup(bundles, progress));
    return popup->init() ? popup : nullptr;
}

bool GameMenuPopup::init() {
    engine::Node* content = initWithCentredBox(LAYOUT_FILE, "contentSprite");
    if (!content) {
        return false;
    }
    // `content` is captured by reference, which is fine because the helper runs only inside
    // init(). The tap closure outlives init(), so it holds `found` and `press` by value. A null
    // `label` skips the text, as for the close button.
    const auto button = [&](const char* name, const char* label, const char* key,
                            std::function<void(engine::Button*)> press) {
        auto* found = findWidget<engine::Button>(content, name, LAYOUT_FILE);
        if (label) {
            module_screens::setLocalizedText(findWidget<engine::Text>(found, label, LAYOUT_FILE),
                                             key, LAYOUT_FILE);
        }
        module_screens::onTap(found, [found, press = std::move(press)] {
            SoundsHandler::getInstance().playButtonClickSfx();
            press(found);
        });
    };
    button("closeButton", nullptr, nullptr, [this](engine::Button*) { close(); });
    button("optionsButton", "optionsButtonLabel", "TEXT_SOUND/MUSIC", [this](engine::Button*) {
        // The event goes out while the popup is still in the scene; `self` keeps it alive if a
        // handler or removeFromParent() releases the last other hold.
        engine::RefPtr<GameMenuPopup> self(this);
        post(*this, events::OPEN_SETTINGS_POPUP);
        removeFromParent();
    });
    button("paytableButton", "paytableButtonLabel", "TEXT_PAYTABLE",
           [this](engine::Button*) { openPayTable(); });
    button(
        "leaderboardButton", "leaderboardButtonLabel", "TEXT_LEADERBOARD", [this](engine::Button*) {
            post(*this, events::OPEN_LEADERBOARD_POPUP, engine::payloadFromValue(LEADERBOARD_ROWS));
        });
    button("mainMenuButton", "mainMenuButtonLabel", "TEXT_MAINMENU", [this](engine::Button* b) {
        engine::RefPtr<GameMenuPopup> self(this);
        post(*this, events::OPEN_MAIN_MENU_SCENE);
        // The scene change takes the popup away; a second press must not change it twice.
        b->setEnabled(false);
    });
    button("shopMenuButton", "shopMenuButtonLabel", "TEXT_SHOP", [this](engine::Button*) {
        engine::RefPtr<GameMenuPopup> self(this);
        post(*this, events::OPEN_PURCHASE_SHOP);
        removeFromParent();
    });
    return true;
}

void GameMenuPopup::close() {
    engine::RefPtr<GameMenuPopup> self(this);
    removeFromParent();
}

void GameMenuPopup::openPayTable() {
    auto table = PayTable::create();
    if (!table) {
        // A pay table that fails to build leaves the menu open and usable.
        modulecommon::logModuleLine(std::string(LAYOUT_FILE) + ": the pay table cannot be shown");
        return;
    }
    addChild(table, 10);
    // Pays are shown for the bet the player has chosen.
    table->showPaytable(m_bundles.getCurrentLevelPath(), m_progress.getPlayerCurrentBet());
}
