/*
 * Feeds randomly damaged prize tables to the loaders and plays a game with whatever still loads. A
 * table is either accepted and then playable, or refused with an error and nothing stored. Fixed
 * seeds for the damage and for the simulator make a failing run repeatable.
 */
#include <random>

#include <gtest/gtest.h>

#include "game/bonus/BonusGamesManager.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"

namespace {

// Applies one to four random edits to a copy of the text. The loop also stops on an empty text,
// because the position is taken modulo its length.
std::string mutate(const std::string& text, std::mt19937& generator) {
    std::string out = text;
    const int edits = 1 + static_cast<int>(generator() % 4);
    for (int e = 0; e < edits && !out.empty(); ++e) {
        const std::size_t at = generator() % out.size();
        switch (generator() % 3) {
            case 0:
                // Removes one to six characters; erase stops at the end of the text when fewer
                // remain.
                out.erase(at, 1 + generator() % 6);
                break;
            case 1:
                // Inserts a character that JSON arrays use, so some damaged texts stay well formed
                // and get past the parser to the value checks.
                out.insert(at, 1, "[]-,0123456789"[generator() % 14]);
                break;
            default:
                out[at] = static_cast<char>(generator() % 256);
        }
    }
    return out;
}

// Whatever a damaged table holds, what is loaded plays a game with a prize that is never
// negative.
TEST(BrokenBonusData, MutatedTablesLoadOnlyPlayableData) {
    const std::string good = R"({"BonusValues": [[-1, -1, -1, -1, 2, 2, 3, 3, 4, 4, 5, 5],
        [-1, -1, -1, -1, 3, 3, 6, 6, 8, 8, 10, 10], [6, 6, 8, 8, 9, 9, 11, 11, 12, 12, 15, 15]]})";
    std::mt19937 generator(99);
    MagiLairBonusGameSimulator::seed(1);
    int loaded = 0;
    for (int i = 0; i < 3000; ++i) {
        BonusGamesManager manager;
        engine::json::ConfigReport report("MagiLair.json");
        if (manager.loadMagisLayer(mutate(good, generator), 0, report)) {
            ++loaded;
            const auto result =
                MagiLairBonusGameSimulator::simulate(100, manager.getMagiLairData(0));
            ASSERT_GE(result.win, 0);
        } else {
            ASSERT_FALSE(report.errors().empty());
            ASSERT_TRUE(manager.getMagiLairData(0).empty());
        }
        engine::json::ConfigReport pickReport("PickAnObject.json");
        manager.loadPickAnObjectLayer(mutate(R"({"BetMultipliers": [2, 4, 6, 8, 10]})", generator),
                                      0, pickReport);
        ASSERT_TRUE(manager.getPickAnObjectData(0).empty() ||
                    manager.getPickAnObjectData(0).size() == 5u);
    }
    // Without a single accepted table, the checks on playing would have proved nothing.
    EXPECT_GT(loaded, 0);
}

}  // namespace
