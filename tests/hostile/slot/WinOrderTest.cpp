// Wins and transitions are ordered by a stable sort that must stay fast for a level with very
// many winlines, and give exactly what a stable sort gives.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/events/EventDispatcher.h"
#include "game/slot/DiscardingOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "game/slot/StableSort.h"

namespace {

// The key is what gets sorted on, and the order is the position before the sort. Comparing both
// shows whether two items with equal keys changed places, which a check of the keys alone would
// miss.
struct Item {
    int key;
    int order;
    bool operator==(const Item& other) const { return key == other.key && order == other.order; }
};

TEST(WinOrder, StableSortGivesWhatStdStableSortGivesForEveryShape) {
    struct Shape {
        const char* name;
        int size;
        int (*key)(int index, std::mt19937& random);
    };
    // The sort is descending, so keys that rise with the index arrive in exactly the wrong order,
    // while the keys of -i (0, -1, -2, ...) are already in place. The sizes 64 and 65 sit on
    // either side of the insertion limit.
    const Shape shapes[] = {
        {"empty", 0, [](int, std::mt19937&) { return 0; }},
        {"short rising", 10, [](int i, std::mt19937&) { return i; }},
        {"at the insertion limit", 64, [](int i, std::mt19937&) { return -i; }},
        {"just above it", 65, [](int i, std::mt19937&) { return -i; }},
        {"long rising (worst for insertion)", 100000, [](int i, std::mt19937&) { return i; }},
        {"long equal", 100000, [](int, std::mt19937&) { return 7; }},
        {"long random with ties", 50000,
         [](int, std::mt19937& random) { return static_cast<int>(random() % 50); }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Seeded anew for each shape, so the random keys repeat from run to run and do not depend
        // on the shapes before.
        std::mt19937 random(1);
        std::vector<Item> items;
        for (int i = 0; i < shape.size; ++i) {
            items.push_back({shape.key(i, random), i});
        }
        std::vector<Item> expected = items;
        // Looks at the key alone. If it compared the order too, there would be no ties left and
        // stability would go untested.
        const auto descending = [](const Item& a, const Item& b) { return a.key > b.key; };
        std::stable_sort(expected.begin(), expected.end(), descending);
        stableInsertionSort(items.begin(), items.end(), descending);
        EXPECT_TRUE(items == expected);
    }
}

// 20,000 identical winlines: every spin has as many line wins, ordered without going quadratic.
TEST(WinOrder, ALevelWithVeryManyIdenticalWinlinesSpins) {
    std::string lines;
    // The first line gets no comma before it, since JSON allows no empty element in the array.
    for (int i = 0; i < 20000; ++i) {
        lines += std::string(i == 0 ? "" : ",") + "[0,0,0]";
    }
    // Each of the three reels shows one row and the only tile has probability 1, so [0,0,0] always
    // reads A, A, A and pays the reward for a count of 3. That makes one win per winline, 20,000 a
    // spin.
    const std::string level =
        R"({"GameModes":[{"Name":"Default"}],"MinEngineVersion":"1.0.0",)"
        R"("RowCountsPerReel":{"Default":[1,1,1]},"Winlines":{"Default":[)" +
        lines +
        R"(]},"Tiles":[{"Name":"A","ItemKey":1,"Probability":{"Default":1},)"
        R"("Algorithm":"LeftToRight","PayTable":[{"Count":3,"Reward":10}]}],"Triggers":[]})";
    engine::json::ConfigReport report("LevelConfig.json");
    LevelManager levels;
    ASSERT_TRUE(levels.load(level, 0, report)) << report.toString();
    engine::EventDispatcher dispatcher;
    DiscardingOutcomeStorage outcome;
    GameModeManager modes(dispatcher);
    Spinner spinner(modes, outcome);
    RandomNumberGenerator::seed(1);
    modes.setLevelData(&levels.getLevelData(0));
    for (int spin = 0; spin < 5; ++spin) {
        spinner.spin();
        const auto& wins = spinner.getWinDetector().getWinDataArray();
        ASSERT_EQ(wins.size(), 20000u);
        // The comparison is strict, so neighbours with equal credits count as sorted.
        EXPECT_TRUE(std::is_sorted(wins.begin(), wins.end(), [](const auto& a, const auto& b) {
            return a.credits > b.credits;
        }));
    }
}

}  // namespace
