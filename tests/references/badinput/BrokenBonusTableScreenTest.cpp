// A level's bonus prize tables broken: the report names the file, the key and the value, and
// the bonus game on screen plays the packaged prizes and pays once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/ConfigReader.h"
#include "engine/ui/Button.h"
#include "game/bonus/BonusGamePickAnObjectSimulator.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/bonus/screens/BonusGamePickAnObject.h"
#include "game/bonus/screens/MagiLairBonusGame.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

// One broken table. The name labels the trace of a failing case, and the message parts are
// searched for one by one, so the wording between them is free to change.
struct Broken {
    const char* name;
    std::string text;
    std::vector<std::string> message;  // the key path and the value, each in the report
};

bool reportHas(const engine::json::ConfigReport& report, const std::string& part) {
    return report.toString().find(part) != std::string::npos;
}

// The manager that refused the text also supplies the data for the game, so the screen is tried
// with exactly what a failed load leaves behind.
TEST(BrokenBonusTableScreenTest, BrokenCardTablesAreNamedAndTheCardGamePlaysItsOwnPrizes) {
    // A negative or too large prize must be traced to its own entry, [0][11], the last of twelve
    // cards; for text or a wrong number of cards, naming the row is enough. The value 2000000000
    // still fits a 32-bit int, so it takes a range check, not just parsing, to refuse it.
    const std::vector<Broken> cases = {
        {"a prize as text",
         R"({"BonusValues": [[-1, -1, -1, -1, 2, 2, 3, "lots", 4, 4, 5, 5]]})",
         {"BonusValues[0]", "lots"}},
        {"eleven cards",
         R"({"BonusValues": [[-1, -1, -1, -1, 2, 2, 3, 3, 4, 4, 5]]})",
         {"BonusValues[0]", "found 11"}},
        {"a negative prize",
         R"({"BonusValues": [[-1, -1, -1, -1, 2, 2, 3, 3, 4, 4, 5, -7]]})",
         {"BonusValues[0][11]", "found -7"}},
        {"a prize past what a bet can pay",
         R"({"BonusValues": [[-1, -1, -1, -1, 2, 2, 3, 3, 4, 4, 5, 2000000000]]})",
         {"BonusValues[0][11]", "found 2000000000"}},
        {"not JSON", R"({"BonusValues": [[)", {"MagiLair.json"}},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        BonusGamesManager manager;
        engine::json::ConfigReport report("MagiLair.json");
        EXPECT_FALSE(manager.loadMagisLayer(c.text, 0, report));
        for (const std::string& part : c.message) {
            EXPECT_TRUE(reportHas(report, part)) << part << " not in " << report.toString();
        }
        EXPECT_TRUE(reportHas(report, "MagiLair.json")) << report.toString();

        // The game on screen: the packaged first stage, one pair of 5s paying 5 x the bet.
        GameScreen screen;
        std::vector<std::pair<int, int>> payouts;
        // Seeded before the game is shown, so the cards are dealt the same way on each run.
        MagiLairBonusGameSimulator::seed(5);
        auto game = MagiLairGameScreen::showMagiLairBonusGame(
            screen.popupLayer, 1000,
            [&](int win, int detail) { payouts.emplace_back(win, detail); }, "levels/none/", "HDR",
            manager.getMagiLairData(0));
        ASSERT_TRUE(game);
        screen.frames(2);
        // Sorted in a copy, because only the set of values matters here: four cards of -1 and one
        // pair each of 2, 3, 4 and 5.
        std::vector<int> values = game->getValues();
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, (std::vector<int>{-1, -1, -1, -1, 2, 2, 3, 3, 4, 4, 5, 5}));
        std::vector<int> fives;
        for (int k = 0; k < 12; ++k) {
            // Reads the game's own unsorted order, since k is also the index of the card's button.
            if (game->getValues()[k] == 5) {
                fives.push_back(k);
            }
        }
        ASSERT_EQ(fives.size(), 2u);
        screen.tapNode(game->getCardButton(fives[0]));
        screen.seconds(0.5f);
        screen.tapNode(game->getCardButton(fives[1]));
        // The pair is already complete, so this repeated tap must not bring a second payout.
        screen.tapNode(game->getCardButton(fives[1]));
        screen.seconds(14.0f);
        // The pair of 5s pays 5 * 1000 = 5000. Comparing the whole list also proves that the
        // callback ran once.
        EXPECT_EQ(payouts, (std::vector<std::pair<int, int>>{{5000, 60}}));
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

TEST(BrokenBonusTableScreenTest, BrokenMultipliersAreNamedAndThePickGameOffersItsOwnPrizes) {
    // The value 1e30 is far outside the range of an int, so it has to be refused before any
    // conversion. For that case and for the text, only the path is asked for.
    const std::vector<Broken> cases = {
        {"a multiplier as text",
         R"({"BetMultipliers": [2, "x", 6, 8, 10]})",
         {"BetMultipliers[1]"}},
        {"four objects", R"({"BetMultipliers": [2, 4, 6, 8]})", {"BetMultipliers", "found 4"}},
        {"a negative multiplier",
         R"({"BetMultipliers": [2, 4, -6, 8, 10]})",
         {"BetMultipliers[2]", "-6"}},
        {"a multiplier past what a bet can pay",
         R"({"BetMultipliers": [2, 4, 6, 8, 1e30]})",
         {"BetMultipliers[4]"}},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        BonusGamesManager manager;
        engine::json::ConfigReport report("PickAnObject.json");
        manager.loadPickAnObjectLayer(c.text, 0, report);
        // The refusal is judged by the empty data, not by a return value. The same empty list then
        // goes to the game, which must offer its own prizes instead.
        EXPECT_TRUE(manager.getPickAnObjectData(0).empty());
        for (const std::string& part : c.message) {
            EXPECT_TRUE(reportHas(report, part)) << part << " not in " << report.toString();
        }

        GameScreen screen;
        std::vector<std::pair<int, int>> payouts;
        BonusGamePickAnObjectSimulator::seed(11);
        auto game = BonusGamePickAnObjectHandler::showBonusGame(
            screen.popupLayer, 250, [&](int win, int detail) { payouts.emplace_back(win, detail); },
            "levels/none/", "HDR", manager.getPickAnObjectData(0));
        ASSERT_TRUE(game);
        std::vector<int> prizes = game->getPrizes();
        std::sort(prizes.begin(), prizes.end());
        // The prizes are already multiplied by the bet: 250 times 2, 4, 6, 8 and 10.
        EXPECT_EQ(prizes, (std::vector<int>{500, 1000, 1500, 2000, 2500}));
        screen.frames(2);
        screen.tapNode(game->getObjectButton(4));
        // A second pick in the same moment must be ignored, as only one object may pay.
        screen.tapNode(game->getObjectButton(5));
        // Object buttons count from 1 but prizes from 0, so button 4 belongs to index 3.
        const int hidden = game->getPrizes()[3];
        screen.seconds(5.0f);
        EXPECT_EQ(payouts, (std::vector<std::pair<int, int>>{{hidden, 0}}));
        // After its payout the game must also have left the popup layer.
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

}  // namespace
