// The message box that announces a bonus game played out by its rules speaks the player's
// language: its texts come from the game's text table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json/ConfigReader.h"
#include "engine/ui/Text.h"
#include "game/app/TextUtils.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/IDataStorageManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/flow/BonusGameLink.h"
#include "game/flow/Chain.h"
#include "game/flow/FunctionLink.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/popup/NormalPopup.h"
#include "tests/hud/ScreenTestSupport.h"
#include "tests/support/StorageDoubles.h"

namespace {

// Plays a bonus game without its screen and checks that the message box announcing the payout
// takes its title, message and button from the loaded text table. Each case loads a table into
// LocalizationHandler, runs a BonusGameLink in a Chain, finds the box on the popup layer and taps
// its button. The table is static state, so it is cleared before each case and after the last.
std::string packagedEnglishTable() {
    std::ifstream in(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameText_en.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The title, message and button are what the box must show, while table is the JSON it is given.
// The payout is not known beforehand, so the message keeps a % where the amount goes.
struct TextCase {
    const char* name;
    std::string table;
    std::string title;
    std::string message;  // with the payout in place of %
    std::string button;
};

TEST(BonusPayoutTextTest, TheFallbackBoxTakesItsTextsFromTheGameTextTable) {
    const std::vector<TextCase> cases = {
        {"packaged English", packagedEnglishTable(), "CONGRATULATIONS!",
         "The bonus game paid % coins.", "OK"},
        {"German",
         R"({"TEXT_CONGRATS": "GLÜCKWUNSCH!",
             "BONUS_GAME_PAYOUT_POPUP/MESSAGE": "Das Bonusspiel brachte __val1 Münzen.",
             "BONUS_GAME_PAYOUT_POPUP/OK": "WEITER"})",
         "GLÜCKWUNSCH!", "Das Bonusspiel brachte % Münzen.", "WEITER"},
        // A table without the box's texts: the amount alone, never English put in by the code.
        {"table without the texts", R"({"TEXT_SPIN_BUTTON": "DREHEN"})", "", "%", "OK"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a text from the previous language could stand in for one the next table
        // lacks, and the last case would prove nothing.
        LocalizationHandler::clear();
        engine::json::ConfigReport report("GameText.json");
        ASSERT_TRUE(LocalizationHandler::loadFromText(c.table, report)) << report.toString();

        GameScreen screen;
        GameSettingsManager settings(std::string(SLOTS_SOURCE_DIR) +
                                     "/content/data/GameSettings.json");
        PlayerProgressManager player(settings, std::make_shared<storage_doubles::MemoryStorage>(),
                                     true);
        player.setCurrentLevel(1);
        GameOutcomeStorage outcome;
        // The link is run with the outcome already in the bonus game mode, as part of the state it
        // works from.
        outcome.setCurrentGameMode(GameMode::BonusGame);
        BonusGamesManager bonusGames;
        const long long before = player.getCurrentCredits();
        int handedOver = 0;
        {
            // The chain object is gone before the box is tapped, so the hand-over counted below
            // has to work without it.
            Chain chain;
            // No screen: the round is played out by its rules and the box announces it.
            chain.addLink(std::make_shared<BonusGameLink>(outcome, player, bonusGames,
                                                          BonusGamesManager::MAGI_LAIR));
            // Stands for whatever follows the bonus game; the count shows that the flow moved on
            // exactly once.
            chain.addLink(std::make_shared<FunctionLink>([&] { ++handedOver; }));
            chain.getFirstLink()->process();
        }
        NormalPopup* box = nullptr;
        // The layer may hold other children, so the box is picked by type. If there were several,
        // the last one would be used.
        for (const auto& child : screen.popupLayer->getChildren()) {
            if (auto* popup = dynamic_cast<NormalPopup*>(child.get())) {
                box = popup;
            }
        }
        ASSERT_NE(box, nullptr);
        // The amount is measured as the change in credits, so the test needs no fixed payout. It
        // also ties the announced number to what the player really received.
        const long long paid = player.getCurrentCredits() - before;
        std::string message = c.message;
        // Only the first % is replaced, and each message must have one, since replace throws when
        // find returns npos. For the table without texts the whole message becomes the amount.
        message.replace(message.find('%'), 1, TextUtils::formatWithCommas(paid, -1));
        EXPECT_EQ(box->getTitle(), c.title);
        EXPECT_EQ(box->getMessageDescription(), message);
        // What the player reads on the box.
        auto* okText = box->getDescendantByName<engine::Text>("btn_ok_text");
        auto* description = box->getDescendantByName<engine::Text>("common_popup_desc");
        ASSERT_NE(okText, nullptr);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(okText->getString(), c.button);
        // The label is checked as well as the popup's own value, since a right value could still
        // fail to reach the widget.
        EXPECT_EQ(description->getString(), message);
        screen.tapNode(box->getDescendantByName("Btn_Ok"));
        // The tap takes effect over the following frames, so they are run before the hand-over is
        // counted.
        screen.frames(2);
        EXPECT_EQ(handedOver, 1);
    }
    LocalizationHandler::clear();
}

}  // namespace
