/*
 * Compares the index with a plain search over the same maps, then checks that storages which book
 * wins through such tables stay independent when copied, moved or merged. The index hands out
 * pointers to entries of the maps it was built from, so the comparison is by address and those
 * maps must stay alive and in place while it is used.
 */
#include <climits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/outcome/PayTableHitIndex.h"
#include "game/outcome/SimulatorOutcomeStorage.h"
#include "game/slot/WinRules.h"

namespace {

using TileResults = PayTableHitIndex::TileResults;

// The booking rule over the maps themselves: the largest prepared count not above the match
// count, nothing when there is none.
const TileWinResult* bookedBySearch(const TileResults& results, int tileId, int matchCount) {
    auto tile = results.find(tileId);
    if (tile == results.end()) {
        return nullptr;
    }
    const TileWinResult* found = nullptr;
    // Keeping the last match gives the largest count only because the counts are visited in
    // ascending order. With counts 3, 8 and 12, eleven matches end on 8, and two matches leave the
    // null pointer.
    for (const auto& [count, entry] : tile->second) {
        if (count <= matchCount) {
            found = &entry;
        }
    }
    return found;
}

TileResults layout(const std::vector<std::pair<int, std::vector<int>>>& tiles) {
    TileResults results;
    for (const auto& [id, counts] : tiles) {
        // Indexing creates the tile even when its count list is empty, which gives the case of a
        // known tile that has nothing to book.
        auto& entries = results[id];
        for (int count : counts) {
            entries[count] = TileWinResult{"tile" + std::to_string(id), count, 0, 0};
        }
    }
    return results;
}

struct Layout {
    const char* name;
    TileResults results;
};

// Pairs each layout with match counts at, between and beyond the prepared ones, including both
// ends of int. The ids from -2000000000 to INT_MAX span more than an int can hold, so a range
// computed in int would overflow.
TEST(PayTableHitIndex, BooksWhereTheMapsSayForEveryTileAndCount) {
    const Layout layouts[] = {
        {"ten tiles paying 3 to 5", layout({{1, {3, 4, 5}},
                                            {2, {3, 4, 5}},
                                            {3, {3, 4, 5}},
                                            {4, {3, 4, 5}},
                                            {5, {3, 4, 5}},
                                            {6, {3, 4, 5}},
                                            {7, {3, 4, 5}},
                                            {8, {3, 4, 5}},
                                            {9, {3, 4, 5}},
                                            {10, {3, 4, 5}}})},
        {"gaps, a tile without counts, uneven counts",
         layout({{2, {2}}, {5, {}}, {7, {3, 8, 12}}, {9, {1, 25}}})},
        {"zero and negative counts and ids", layout({{-4, {-1, 0, 7}}, {0, {3}}, {3, {5, 6}}})},
        {"ids too far apart for a table",
         layout({{-2000000000, {3, 4}}, {7, {3}}, {INT_MAX, {5}}})},
        {"nothing prepared", layout({})},
    };
    const int matchCounts[] = {INT_MIN, -3, -1, 0,  1,  2,  3,  4,  5,      6,
                               7,       8,  11, 12, 13, 24, 25, 40, INT_MAX};
    for (const Layout& entry : layouts) {
        SCOPED_TRACE(entry.name);
        // Both lookups must work on this one copy: entries of another copy would have equal
        // contents but different addresses.
        TileResults results = entry.results;
        PayTableHitIndex index;
        EXPECT_FALSE(index.isBuilt());
        index.build(results);
        EXPECT_TRUE(index.isBuilt());
        // These ids probe below, between and above the prepared ones. The loop that follows adds
        // every prepared id, including tiles without counts.
        std::vector<int> ids = {INT_MIN, -5, -1, 1, 4, 6, 8, 11, 1000, INT_MAX - 1};
        for (const auto& [id, counts] : results) {
            ids.push_back(id);
        }
        for (int id : ids) {
            for (int count : matchCounts) {
                EXPECT_EQ(index.find(id, count), bookedBySearch(results, id, count))
                    << "tile " << id << ", " << count << " cells";
            }
        }
    }
}

SlotTile scatterTile(int id) {
    SlotTile tile;
    tile.id = id;
    tile.name = "Bell";
    tile.winRule = std::make_shared<WinRuleByCountPerGrid>(
        std::vector<PayTableRowByCount>{{5, 100}, {4, 50}, {3, 20}});
    return tile;
}

// A copied storage books into its own pay table, never into the one it was copied from (nor
// into freed memory when that one is gone).
TEST(PayTableHitIndex, ACopiedStorageBooksIntoItsOwnPayTable) {
    LevelData level;
    level.gameModes = {GameMode::Default};
    level.tiles[GameMode::Default] = {scatterTile(3)};
    WinData win;
    // The win points into the level's tile vector, so that vector must not be changed or destroyed
    // while the storages use the win.
    win.tile = &level.tiles.at(GameMode::Default)[0];
    win.credits = 20;
    // Six matches exceed the largest pay table row, so the hit is booked under 5.
    win.matchCount = 6;

    auto original = std::make_unique<SimulatorOutcomeStorage>();
    original->reset(0, level);
    original->spinIsStarting(100);
    original->addWin({win});
    original->spinIsEnded();

    SimulatorOutcomeStorage copy = *original;
    SimulatorOutcomeStorage moved = std::move(*original);
    // Destroys the source object through the unique_ptr, so a leftover pointer into its tables
    // would now dangle.
    original.reset();
    for (SimulatorOutcomeStorage* storage : {&copy, &moved}) {
        storage->spinIsStarting(100);
        storage->addWin({win, win});
        storage->spinIsEnded();
    }
    // Checked only after both storages have booked, so a hit landing in the other's table would
    // show up. Each holds one inherited hit plus two of its own, and each hit is worth 20 * 100 /
    // 10 = 200 coins.
    for (SimulatorOutcomeStorage* storage : {&copy, &moved}) {
        const TileWinResult& five =
            storage->getOutputDataPerMode(GameMode::Default).tileWinResults.at(3).at(5);
        EXPECT_EQ(five.hits, 3);
        EXPECT_EQ(five.credits, 3 * 200);
    }

    // After a merge the index follows the merged tables.
    SimulatorOutcomeStorage merged;
    merged.reset(0, level);
    merged.merge(copy);
    merged.spinIsStarting(100);
    merged.addWin({win});
    merged.spinIsEnded();
    // Three merged hits plus one new one make four, while the merge source keeps its three.
    EXPECT_EQ(merged.getOutputDataPerMode(GameMode::Default).tileWinResults.at(3).at(5).hits, 4);
    EXPECT_EQ(copy.getOutputDataPerMode(GameMode::Default).tileWinResults.at(3).at(5).hits, 3);
}

}  // namespace
