/*
 * Turns a level's definition and its pay-table texts, both read as value trees, into plain content
 * for the pay table, and then prunes what cannot be drawn. The build step sorts the symbols, makes
 * a row for each one that can land in the base game, and copies the win lines, example lines and
 * bullets as they stand. The check step runs on that result with the same two trees: it reports
 * keys of the wrong kind, tests the reel sizes, and then tests the lines against them. No state is
 * kept between calls; problems come back as messages in a list.
 */
#include "game/popup/PayTableData.h"

#include <algorithm>

#include "engine/value/ValueJson.h"
#include "game/app/TextUtils.h"

namespace paytable {
namespace {

// Gives a shared null value when the key is absent, so lookups can be chained without a test at
// each step. The result is a reference into the tree and lasts only as long as the tree does.
const engine::Value& member(const engine::Value& value, const char* key) {
    const auto& map = value.asValueMap();
    const auto found = map.find(key);
    return found == map.end() ? engine::Value::Null : found->second;
}

const engine::Value& member(const engine::ValueMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? engine::Value::Null : found->second;
}

std::string nameOf(const engine::Value& tile) {
    return member(tile, "Name").asString();
}

// The trigger entry of each tile name; a later trigger of a tile replaces an earlier one.
std::map<std::string, engine::Value> triggersByTile(const engine::ValueMap& definition) {
    std::map<std::string, engine::Value> triggers;
    for (const auto& trigger : member(definition, "Triggers").asValueVector()) {
        triggers[member(trigger, "Tile").asString()] = trigger;
    }
    return triggers;
}

// Gives the tile's ExtraFlags.Default map, or null when either level is missing or is not a map.
// The pointer leads into the tile, so it must not outlive it.
const engine::ValueMap* defaultFlags(const engine::Value& tile) {
    const engine::Value& flags = member(tile, "ExtraFlags");
    if (flags.getType() != engine::Value::Type::Map) {
        return nullptr;
    }
    const engine::Value& defaults = member(flags, "Default");
    return defaults.getType() == engine::Value::Type::Map ? &defaults.asValueMap() : nullptr;
}

// Tests whether the key is present, not its value. A tile with "Ruby" set to false therefore
// counts neither here nor in isRuby and sorts among the paying symbols, while an empty flags map
// does count here.
bool hasFlagsWithoutRuby(const engine::Value& tile) {
    const engine::ValueMap* flags = defaultFlags(tile);
    return flags && !flags->count("Ruby");
}

bool isRuby(const engine::Value& tile) {
    const engine::ValueMap* flags = defaultFlags(tile);
    return flags && member(*flags, "Ruby").asBool();
}

// Takes the reward of the last pay row without searching for the highest, so it relies on the rows
// being listed in rising order. A tile without pay rows gets -1, which places it after one whose
// top reward is 0.
std::int64_t topReward(const engine::Value& tile) {
    const auto& rows = member(tile, "PayTable").asValueVector();
    return rows.empty() ? -1 : static_cast<std::int64_t>(member(rows.back(), "Reward").asDouble());
}

// Each entry gives one line, even an empty one, so an index in the result is also the index in the
// file. The messages of keepFittingLines depend on that.
std::vector<Line> linesOf(const engine::Value& lines) {
    std::vector<Line> result;
    for (const auto& line : lines.asValueVector()) {
        Line rows;
        for (const auto& row : line.asValueVector()) {
            rows.push_back(row.asInt());
        }
        result.push_back(std::move(rows));
    }
    return result;
}

std::string withCommas(std::int64_t value) {
    return TextUtils::formatWithCommas(static_cast<long long>(value), -1);
}

// Coins a pay-table reward pays for the bet, as the outcome pays it; without a bet the reward
// itself (in tenths of the bet).
std::int64_t shownPay(std::int64_t reward, std::int64_t bet) {
    // Multiplies before dividing so that small bets keep their value: a reward of 5 at a bet of 25
    // gives 125 / 10 = 12, the fraction being dropped, whereas 25 / 10 first would give 10.
    return bet > 0 ? reward * bet / 10 : reward;
}

}  // namespace

// Sorts a copy and leaves the definition as it was. Each test in the comparison decides only when
// the ones before it tie: of three plain symbols with top rewards 50, 500 and 900, the last a
// ruby, the order is 500, 50, 900.
std::vector<engine::Value> sortedTiles(const engine::ValueMap& definition) {
    const auto triggers = triggersByTile(definition);
    std::vector<engine::Value> tiles = member(definition, "Tiles").asValueVector();
    const auto before = [&triggers](const engine::Value& a, const engine::Value& b) {
        const std::string nameA = nameOf(a);
        const std::string nameB = nameOf(b);
        if (nameA == nameB) {
            return false;
        }
        const bool triggerA = triggers.count(nameA) > 0;
        const bool triggerB = triggers.count(nameB) > 0;
        if (triggerA != triggerB) {
            return triggerA;
        }
        const bool flagsA = hasFlagsWithoutRuby(a);
        const bool flagsB = hasFlagsWithoutRuby(b);
        if (flagsA != flagsB) {
            return flagsA;
        }
        const bool rubyA = isRuby(a);
        const bool rubyB = isRuby(b);
        if (rubyA != rubyB) {
            // Answers whether a comes first, which here holds when b is the ruby.
            return rubyB;
        }
        return topReward(b) < topReward(a);
    };
    // A stable sort keeps ties in file order, so the page does not change between openings.
    std::stable_sort(tiles.begin(), tiles.end(), before);
    return tiles;
}

// Copies lines and row counts without any range test, so checkPayTableContent has to run on the
// result before anything is drawn from it.
PayTableContent buildPayTableContent(const engine::ValueMap& definition,
                                     const engine::ValueMap& texts, std::int64_t bet) {
    PayTableContent content;
    const auto triggers = triggersByTile(definition);
    const engine::Value& tileTexts = member(texts, "Tiles");
    for (const auto& tile : sortedTiles(definition)) {
        // Tiles that never land in the base game are not explained.
        if (member(member(tile, "Probability"), "Default").asInt() == 0) {
            continue;
        }
        TileRow row;
        row.name = nameOf(tile);
        row.itemKey = member(tile, "ItemKey").asInt();
        const auto trigger = triggers.find(row.name);
        // Adds to both columns together so that they stay level: pays of 50 for three and 200 for
        // four give "3x\n4x" beside "50\n200".
        const auto addLine = [&row](const std::string& count, const std::string& value) {
            row.counts += (row.counts.empty() ? "" : "\n") + count;
            row.values += (row.values.empty() ? "" : "\n") + value;
        };
        // A trigger symbol shows its free spins in place of its pays, even when it has a pay table
        // as well.
        if (trigger != triggers.end()) {
            row.property = "Free Spins";
            for (const auto& rule : member(trigger->second, "Rule").asValueVector()) {
                const int spins = member(member(rule, "ActionProperties"), "FreeSpinCount").asInt();
                // Rules that give no free spins add no line; if none does, the row ends up without
                // columns.
                if (spins != 0) {
                    addLine(withCommas(member(rule, "Count").asInt()) + "x", withCommas(spins));
                }
            }
        } else if (member(tile, "PayTable").getType() == engine::Value::Type::Vector) {
            row.property = "Pays";
            for (const auto& pay : member(tile, "PayTable").asValueVector()) {
                const auto reward = static_cast<std::int64_t>(member(pay, "Reward").asDouble());
                addLine(withCommas(member(pay, "Count").asInt()) + "x",
                        withCommas(shownPay(reward, bet)));
            }
        }
        // Reached with no values by a trigger without free spins, an empty pay table, or a tile
        // with neither. Clearing the property is what tells the page to hide the columns.
        if (row.values.empty()) {
            row.property.clear();
            row.counts.clear();
        }
        // The tile's own "Description" only takes it off the list; the text shown comes from the
        // texts tree, looked up by the tile's name.
        row.listed = !tile.asValueMap().count("Description");
        row.description = member(member(tileTexts, row.name.c_str()), "Description").asString();
        content.tiles.push_back(std::move(row));
    }
    content.winlines = linesOf(member(member(definition, "Winlines"), "Default"));
    for (const auto& rows :
         member(member(definition, "RowCountsPerReel"), "Default").asValueVector()) {
        content.rowsPerReel.push_back(rows.asInt());
    }
    const engine::Value& rules = member(texts, "Rules");
    content.rulesDescription = member(rules, "Description").asString();
    // Keys are matched letter for letter, so the spelling and the small "l" below must stay as the
    // files have them, and the same as in checkPayTableContent.
    content.winningExamples = linesOf(member(member(rules, "Wining_Combination"), "Default"));
    content.losingExamples = linesOf(member(member(rules, "losing_Combination"), "Default"));
    for (const auto& bullet : member(member(texts, "HowToPlay"), "BulletsText").asValueVector()) {
        content.howToPlay.push_back(bullet.asString());
    }
    return content;
}

namespace {

// The key path of `value` in `root`, or null when a key on the way is missing.
const engine::Value* at(const engine::ValueMap& root, std::initializer_list<const char*> keys) {
    const engine::ValueMap* map = &root;
    const engine::Value* value = nullptr;
    for (const char* key : keys) {
        if (!map) {
            return nullptr;
        }
        const auto found = map->find(key);
        if (found == map->end()) {
            return nullptr;
        }
        value = &found->second;
        // A value that is not a map ends the walk: it can be the result itself, but any further
        // key then gives null.
        map = value->getType() == engine::Value::Type::Map ? &value->asValueMap() : nullptr;
    }
    return value;
}

// A missing key is accepted in silence. So is one below a parent of the wrong kind, which means
// that "HowToPlay" given as a list yields one message, not a second for its "BulletsText". The
// wording knows two kinds, map and list.
void expectKind(const engine::ValueMap& root, std::initializer_list<const char*> keys,
                engine::Value::Type kind, const std::string& file,
                std::vector<std::string>& problems) {
    const engine::Value* value = at(root, keys);
    if (!value || value->getType() == kind) {
        return;
    }
    std::string path;
    for (const char* key : keys) {
        if (!path.empty()) {
            path += '.';
        }
        path += key;
    }
    problems.push_back(file + ": \"" + path + "\" = " + engine::valueToJson(*value) + " is not " +
                       (kind == engine::Value::Type::Map ? "an object" : "a list") +
                       "; it is read as empty");
}

std::string lineText(const Line& line) {
    std::string text = "[";
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(line[i]);
    }
    return text + "]";
}

// Keeps the lines that have one row per reel, each within its reel's rows.
void keepFittingLines(std::vector<Line>& lines, const std::vector<int>& rows,
                      const std::string& file, const std::string& key,
                      std::vector<std::string>& problems) {
    std::vector<Line> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The length is tested first, and the loop stops at the first misfit, so no index runs
        // past the line. Rows count from 0: with three rows on each of five reels, [0,1,2,1,0]
        // fits and [0,1,3,1,0] does not.
        bool fits = lines[i].size() == rows.size();
        for (std::size_t reel = 0; fits && reel < rows.size(); ++reel) {
            fits = lines[i][reel] >= 0 && lines[i][reel] < rows[reel];
        }
        if (fits) {
            kept.push_back(std::move(lines[i]));
        } else {
            problems.push_back(file + ": \"" + key + "[" + std::to_string(i) + "]\" = " +
                               lineText(lines[i]) + " does not fit " + std::to_string(rows.size()) +
                               " reels of their rows; it is left out");
        }
    }
    lines = std::move(kept);
}

}  // namespace

// Edits the content in place and reads the two trees only to check kinds. The reel sizes must be
// settled before the lines, as every line is measured against them.
std::vector<std::string> checkPayTableContent(PayTableContent& content,
                                              const engine::ValueMap& levelDefinition,
                                              const engine::ValueMap& texts,
                                              const std::string& levelFile,
                                              const std::string& textsFile) {
    using Type = engine::Value::Type;
    std::vector<std::string> problems;
    expectKind(levelDefinition, {"Tiles"}, Type::Vector, levelFile, problems);
    expectKind(levelDefinition, {"Triggers"}, Type::Vector, levelFile, problems);
    expectKind(levelDefinition, {"Winlines", "Default"}, Type::Vector, levelFile, problems);
    expectKind(levelDefinition, {"RowCountsPerReel", "Default"}, Type::Vector, levelFile, problems);
    expectKind(texts, {"Tiles"}, Type::Map, textsFile, problems);
    expectKind(texts, {"Rules"}, Type::Map, textsFile, problems);
    expectKind(texts, {"Rules", "Wining_Combination", "Default"}, Type::Vector, textsFile,
               problems);
    expectKind(texts, {"Rules", "losing_Combination", "Default"}, Type::Vector, textsFile,
               problems);
    expectKind(texts, {"HowToPlay"}, Type::Map, textsFile, problems);
    expectKind(texts, {"HowToPlay", "BulletsText"}, Type::Vector, textsFile, problems);

    bool reelsUsable = !content.rowsPerReel.empty() &&
                       content.rowsPerReel.size() <= static_cast<std::size_t>(MAX_REELS);
    // Goes on after a bad count, so that each one gets its own message.
    for (std::size_t reel = 0; reel < content.rowsPerReel.size(); ++reel) {
        const int rows = content.rowsPerReel[reel];
        if (rows < 1 || rows > MAX_ROWS) {
            problems.push_back(levelFile + ": \"RowCountsPerReel.Default[" + std::to_string(reel) +
                               "]\" = " + std::to_string(rows) + " is not a row count from 1 to " +
                               std::to_string(MAX_ROWS) + "; no win line is drawn");
            reelsUsable = false;
        }
    }
    if (!content.rowsPerReel.empty() &&
        content.rowsPerReel.size() > static_cast<std::size_t>(MAX_REELS)) {
        problems.push_back(levelFile + ": \"RowCountsPerReel.Default\" lists " +
                           std::to_string(content.rowsPerReel.size()) + " reels, more than " +
                           std::to_string(MAX_REELS) + "; no win line is drawn");
    }
    // An empty row list also ends here, without a message of its own. Returning now keeps front()
    // below from reading an empty vector; symbols, rules text and bullets stay in the content.
    if (!reelsUsable) {
        content.rowsPerReel.clear();
        content.winlines.clear();
        content.winningExamples.clear();
        content.losingExamples.clear();
        return problems;
    }
    keepFittingLines(content.winlines, content.rowsPerReel, levelFile, "Winlines.Default",
                     problems);
    // The examples are drawn on five reels of the first reel's rows.
    const std::vector<int> exampleRows(5, content.rowsPerReel.front());
    // Examples are measured against their own grid, not the level's: with 4 rows on the first reel
    // they need five entries from 0 to 3, even where the level has six reels and its win lines six
    // entries.
    keepFittingLines(content.winningExamples, exampleRows, textsFile,
                     "Rules.Wining_Combination.Default", problems);
    keepFittingLines(content.losingExamples, exampleRows, textsFile,
                     "Rules.losing_Combination.Default", problems);
    return problems;
}

}  // namespace paytable
