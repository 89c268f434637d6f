#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/value/Value.h"

// What the pay table shows, worked out from a level's definition and its pay-table texts
// without drawing anything: the symbols in their display order with their two columns, the
// level's win lines and the example lines, and the how-to-play bullets.
namespace paytable {

// One symbol row of page 1.
struct TileRow {
    std::string name;
    int itemKey = 0;
    // "Free Spins", "Pays" or empty (the columns are then hidden).
    std::string property;
    // Counts ("5x" lines) and values (free spins, or coins for the bet), one line each.
    std::string counts;
    std::string values;
    // The description under the symbol from the pay-table texts (may be empty).
    std::string description;
    // A tile of the definition with a "Description" of its own is not listed.
    bool listed = true;
};

using Line = std::vector<int>;

struct PayTableContent {
    std::vector<TileRow> tiles;  // display order, tiles that never appear left out
    std::vector<Line> winlines;
    std::vector<int> rowsPerReel;
    std::string rulesDescription;
    std::vector<Line> winningExamples;
    std::vector<Line> losingExamples;
    std::vector<std::string> howToPlay;
};

// The level definition and the texts as value trees (JSON read generically: a missing key
// reads as empty or 0). `bet` is the player's bet: pays are shown in coins for it, as the
// outcome pays them (reward x bet / 10); a bet of 0 or less shows the rewards in tenths.
PayTableContent buildPayTableContent(const engine::ValueMap& levelDefinition,
                                     const engine::ValueMap& texts, std::int64_t bet);

// Takes out of `content` what the screen cannot draw, and says why: win lines and examples
// that do not fit the reels (a row per reel, each within that reel's rows), reel and row
// counts outside 1 to MAX_REELS and 1 to MAX_ROWS (then no line is drawn), and keys of the
// wrong kind (read as empty). Each message names the file, the key and the value.
constexpr int MAX_REELS = 10;
constexpr int MAX_ROWS = 10;
std::vector<std::string> checkPayTableContent(PayTableContent& content,
                                              const engine::ValueMap& levelDefinition,
                                              const engine::ValueMap& texts,
                                              const std::string& levelFile,
                                              const std::string& textsFile);

// The definition's "Tiles" in display order: trigger symbols, then symbols with other extra
// flags (wilds), then paying symbols from the highest top reward down, rubies last.
std::vector<engine::Value> sortedTiles(const engine::ValueMap& levelDefinition);

}  // namespace paytable
