/*
 * Turns the JSON document of a slot level into a LevelData and writes problems to a ConfigReport,
 * going on after an error so that one run can report many. parseLevelData runs the sections in a
 * fixed order: the mode list comes first, then the row counts that winlines, tiles and triggers
 * are checked against, then tiles before the triggers that name them. The sections share the mode
 * list and the tile name lookup through members. The returned level can be partial or hold values
 * already reported as wrong, so a caller has to look at the report before using it. The last three
 * functions work on a finished LevelData, and parseLevelData does not call them.
 */
#include "game/slot/LevelParser.h"

#include "game/slot/LevelLimits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "game/slot/TriggerRules.h"
#include "game/slot/WinRules.h"

using engine::json::JsonNode;

namespace {

// Serves both the name tables and m_flagReaders, since it needs nothing but pairs whose first part
// is a string. The names come out in the iteration order of the table.
template <typename Table>
std::string listNames(const Table& table) {
    std::string names;
    for (const auto& [name, value] : table) {
        // The separator goes in front of each name but the first, so A and B give "A, B" with no
        // comma left at the end.
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

// Linear search with an exact, case-sensitive match: "default" does not find "Default". An unknown
// name gives nullopt, and reporting it is left to the caller, which knows the JSON node to blame.
template <typename Table>
auto findByName(const Table& table, const std::string& name)
    -> std::optional<typename Table::value_type::second_type> {
    for (const auto& [entryName, value] : table) {
        if (entryName == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool isListed(const std::vector<GameMode>& modes, GameMode mode) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

}  // namespace

// These tables are the single source for the accepted spellings: they drive parsing, the way back
// from mode to name, and the lists of expected names in error messages. A new enum value cannot be
// used in a level until it has an entry here.
LevelParser::LevelParser()
    : m_gameModeNames{{"Default", GameMode::Default},
                      {"FreeSpin", GameMode::FreeSpin},
                      {"BonusFreeSpin", GameMode::BonusFreeSpin},
                      {"BonusGame", GameMode::BonusGame}},
      m_transitionNames{{"Direct", TransitionType::Direct},
                        {"DirectFreeSpinPopup", TransitionType::DirectFreeSpinPopup},
                        {"DirectBonusPopup", TransitionType::DirectBonusPopup},
                        {"HiddenSelectionPopup", TransitionType::HiddenSelectionPopup}},
      m_algorithmNames{{"AllDirections", AlgorithmType::AllDirections},
                       {"LeftToRight", AlgorithmType::LeftToRight},
                       {"NonConsecutiveWinLine", AlgorithmType::NonConsecutiveWinLine},
                       {"Precise", AlgorithmType::Precise},
                       {"RightToLeft", AlgorithmType::RightToLeft},
                       {"Scatter", AlgorithmType::Scatter}} {
    buildFlagReaders();
}

std::optional<GameMode> LevelParser::stringToGameMode(const std::string& name) const {
    return findByName(m_gameModeNames, name);
}

std::optional<TransitionType> LevelParser::stringToTransition(const std::string& name) const {
    return findByName(m_transitionNames, name);
}

std::optional<AlgorithmType> LevelParser::stringToAlgorithmType(const std::string& name) const {
    return findByName(m_algorithmNames, name);
}

// The result doubles as the JSON key in lookupForMode, so it must be the very spelling that
// stringToGameMode accepts. A mode without a table entry gives an empty string.
std::string LevelParser::gameModeToString(GameMode mode) const {
    for (const auto& [name, value] : m_gameModeNames) {
        if (value == mode) {
            return name;
        }
    }
    return {};
}

// Makes a new algorithm object on each call, owned by the rule it is passed to.
std::unique_ptr<IWinlineAlgorithm> LevelParser::getWinlineAlgorithmByType(AlgorithmType type) {
    switch (type) {
        case AlgorithmType::LeftToRight:
            return std::make_unique<LeftToRightAlgorithm>();
        case AlgorithmType::RightToLeft:
            return std::make_unique<RightToLeftAlgorithm>();
        case AlgorithmType::AllDirections:
            return std::make_unique<AllDirectionsAlgorithm>();
        case AlgorithmType::NonConsecutiveWinLine:
            return std::make_unique<NonConsecutiveAlgorithm>();
        // Scatter and Precise end up here because they do not run along winlines. Both callers
        // branch on those two first and build another kind of rule, so they do not pass the null
        // on.
        default:
            return nullptr;
    }
}

// Each section handles its own errors and returns early if its node has the wrong type; the
// sections after it still run and work with whatever was stored before.
LevelData LevelParser::parseLevelData(const rapidjson::Document& document,
                                      engine::json::ConfigReport& report) {
    // Kept as a member for setExtraFlagsForTile, which issues warnings without being handed the
    // report.
    m_report = &report;
    // The parser can be used for several levels. Modes left from the previous one would make the
    // new ones look like duplicates, and old tile names would let triggers refer to tiles that are
    // gone.
    m_gameModes.clear();
    m_tileKeysByName.clear();
    LevelData level;
    const JsonNode root = JsonNode::root(document, report);
    if (!root.requireObject()) {
        return level;
    }
    // Has to run first: the other sections loop over m_gameModes, which is filled here, and would
    // store nothing per mode if it were empty.
    parseGameModesData(root, level);
    parseMainData(root, level);
    parseWinlinesData(root, level);
    parseTilesData(root, level);
    parseTriggersData(root, level);
    m_report = nullptr;
    return level;
}

// The rule behind the per-mode objects in a level: the mode's own entry wins, otherwise "Default"
// applies. The entry is taken whole, with no merging, so a mode with its own ExtraFlags gets none
// of the flags under "Default". The result may still not exist, which callers must test.
JsonNode LevelParser::lookupForMode(const JsonNode& object, GameMode mode) const {
    JsonNode own = object[gameModeToString(mode)];
    return own.exists() ? own : object["Default"];
}

// Catches misspelled keys, which lookupForMode would pass over in silence by falling back to
// "Default". A key naming a known mode that this machine does not list is accepted.
void LevelParser::checkModeKeys(const JsonNode& object) const {
    for (const std::string& key : object.keys()) {
        if (!stringToGameMode(key)) {
            object[key].error("unknown game mode " + quoted(key) +
                              " (expected one of: " + listNames(m_gameModeNames) + ")");
        }
    }
}

// An empty result means the value is unusable. An unknown name is reported here, so callers just
// skip what depends on it and add no second error.
std::optional<GameMode> LevelParser::readGameMode(const JsonNode& node) const {
    auto name = node.requireString();
    if (!name) {
        return std::nullopt;
    }
    auto mode = stringToGameMode(*name);
    if (!mode) {
        node.error("unknown game mode " + quoted(*name) +
                   " (expected one of: " + listNames(m_gameModeNames) + ")");
    }
    return mode;
}

std::optional<AlgorithmType> LevelParser::readAlgorithm(const JsonNode& node) const {
    auto name = node.requireString();
    if (!name) {
        return std::nullopt;
    }
    auto algorithm = stringToAlgorithmType(*name);
    if (!algorithm) {
        node.error("unknown algorithm " + quoted(*name) +
                   " (expected one of: " + listNames(m_algorithmNames) + ")");
    }
    return algorithm;
}

// The count is checked only if the node is in the JSON, because without it the value is a default
// and there is nothing in the file to point at. Both limits are allowed values.
void LevelParser::checkFreeSpinCount(const JsonNode& node, int count) const {
    if (node.exists() && (count < 0 || count > level_limits::MAX_FREE_SPIN_COUNT)) {
        node.error("free spins granted must be from 0 to " +
                   std::to_string(level_limits::MAX_FREE_SPIN_COUNT) + ", found " +
                   std::to_string(count));
    }
}

// Only reports; callers store the cell either way. The error goes to the reel or the row node,
// whichever holds the bad number. With row counts 3, 4, 3, reel 1 row 3 passes, reel 2 row 3 is a
// row error and reel 3 is a reel error.
void LevelParser::checkCellInGrid(const JsonNode& reelNode, const JsonNode& rowNode, int reel,
                                  int row, GameMode mode, const LevelData& level) const {
    auto rows = level.rowCountsPerReel.find(mode);
    if (rows == level.rowCountsPerReel.end() || !rows->second) {
        return;  // the missing row counts are reported already
    }
    const RowCounts& counts = *rows->second;
    const std::string modeName = quoted(gameModeToString(mode));
    // The reel must be tested before the row, because the next branch uses it as an index into
    // counts.
    if (reel < 0 || reel >= static_cast<int>(counts.size())) {
        reelNode.error("reel " + std::to_string(reel) + " is outside the grid of mode " + modeName +
                       ", which has reels 0 to " + std::to_string(counts.size() - 1));
    } else if (row < 0 || row >= counts[reel]) {
        rowNode.error("row " + std::to_string(row) + " is outside reel " + std::to_string(reel) +
                      " of mode " + modeName + ", which has rows 0 to " +
                      std::to_string(counts[reel] - 1));
    }
}

void LevelParser::parseGameModesData(const JsonNode& root, LevelData& level) {
    const JsonNode modes = root["GameModes"];
    if (!modes.requireArray()) {
        return;
    }
    for (rapidjson::SizeType i = 0; i < modes.size(); ++i) {
        const JsonNode entry = modes.at(i);
        if (!entry.requireObject()) {
            continue;
        }
        auto mode = readGameMode(entry["Name"]);
        if (!mode) {
            continue;
        }
        // The first entry of a mode wins and a repeated one is dropped with its properties.
        // Without this the later loops over m_gameModes would handle the mode twice and store its
        // tiles and triggers twice.
        if (isListed(m_gameModes, *mode)) {
            entry["Name"].error("game mode " + quoted(gameModeToString(*mode)) +
                                " is listed twice; list each mode once");
            continue;
        }
        // The order of the file is kept. It matters later: a mode can share the parsed "Default"
        // data only if Default stands before it in this list.
        m_gameModes.push_back(*mode);
        GameModeProperty property;
        const JsonNode properties = entry["Properties"];
        // Properties are optional. A mode without them keeps the initial values of
        // GameModeProperty and is still a full mode.
        if (properties.exists() && properties.requireObject()) {
            property.popAndDrop = properties["PopAndDrop"].boolOr(false);
            property.freeSpinCount = properties["FreeSpinCount"].intOr(0);
            checkFreeSpinCount(properties["FreeSpinCount"], property.freeSpinCount);
            property.bonusGame = properties["BonusGame"].stringOr("");
        }
        // From here on each listed mode has an entry in these three maps, even with no tiles or
        // triggers. parseTriggersData relies on it when it looks up the properties of a target
        // mode.
        level.gameModeProperties[*mode] = property;
        level.triggers[*mode] = {};
        level.tiles[*mode] = {};
    }
    level.gameModes = m_gameModes;
    // Parsing goes on without Default, so the problems of the other sections show up in the same
    // run.
    if (!isListed(m_gameModes, GameMode::Default)) {
        modes.error(
            "the machine has no \"Default\" mode; every level starts in it, so add "
            "{\"Name\": \"Default\"}");
    }
}

// Stores row counts for a mode only once they pass all checks. Later code can therefore take a
// missing entry as "already reported" and skip its grid checks.
void LevelParser::parseMainData(const JsonNode& root, LevelData& level) {
    if (auto version = root["MinEngineVersion"].requireString()) {
        level.minEngineVersion = *version;
    }
    const JsonNode rowCounts = root["RowCountsPerReel"];
    if (!rowCounts.requireObject()) {
        return;
    }
    checkModeKeys(rowCounts);
    for (GameMode mode : m_gameModes) {
        const JsonNode entry = lookupForMode(rowCounts, mode);
        const std::string modeName = quoted(gameModeToString(mode));
        if (!entry.exists()) {
            rowCounts.error("no row counts for mode " + modeName +
                            " and no \"Default\" entry; add one of them");
            continue;
        }
        // True if the mode has no entry of its own, so that entry is the "Default" one.
        const bool fallsBack =
            mode != GameMode::Default && !rowCounts[gameModeToString(mode)].exists();
        // Sharing the pointer saves a second parse and avoids reporting the same faulty array
        // again. Both modes then hold the same RowCounts object, so a change through one shows in
        // the other. If Default comes later in the list or was rejected, its entry is parsed here
        // for this mode instead.
        if (fallsBack && level.rowCountsPerReel.count(GameMode::Default)) {
            level.rowCountsPerReel[mode] = level.rowCountsPerReel[GameMode::Default];
            continue;
        }
        auto counts = entry.requireIntArray();
        if (!counts) {
            continue;
        }
        if (counts->empty()) {
            entry.error("a mode needs at least one reel");
            continue;
        }
        if (counts->size() > static_cast<std::size_t>(level_limits::MAX_REELS)) {
            entry.error("a mode may have at most " + std::to_string(level_limits::MAX_REELS) +
                        " reels, found " + std::to_string(counts->size()));
            continue;
        }
        // Collects the verdict rather than leaving the loop, so each bad reel gets its own error.
        bool valid = true;
        for (rapidjson::SizeType reel = 0; reel < counts->size(); ++reel) {
            const int rows = (*counts)[reel];
            if (rows < 1) {
                entry.at(reel).error("a reel needs at least one row, found " +
                                     std::to_string(rows));
                valid = false;
            } else if (rows > level_limits::MAX_ROWS_PER_REEL) {
                entry.at(reel).error("a reel may have at most " +
                                     std::to_string(level_limits::MAX_ROWS_PER_REEL) +
                                     " rows, found " + std::to_string(rows));
                valid = false;
            }
        }
        if (valid) {
            // Stored counts have 1 to MAX_REELS reels and 1 to MAX_ROWS_PER_REEL rows each.
            // Messages that print "0 to size - 1" and the min_element call in readStickyFlag
            // depend on the vector not being empty.
            level.rowCountsPerReel[mode] = std::make_shared<RowCounts>(std::move(*counts));
        }
    }
}

// Works in two stages for each mode: get the lines, parsed or shared with Default, then check them
// against the grid of that mode. The second stage also runs for shared lines, as lines that fit
// the five reels of Default need not fit a mode with three.
void LevelParser::parseWinlinesData(const JsonNode& root, LevelData& level) {
    const JsonNode winlines = root["Winlines"];
    if (!winlines.requireObject()) {
        return;
    }
    checkModeKeys(winlines);
    for (GameMode mode : m_gameModes) {
        const JsonNode entry = lookupForMode(winlines, mode);
        const std::string modeName = quoted(gameModeToString(mode));
        if (!entry.exists()) {
            winlines.error("no winlines for mode " + modeName +
                           " and no \"Default\" entry; add one of them (an empty array is fine)");
            continue;
        }
        // Same fallback as for the row counts: reuse the parsed Default lines if they are there,
        // else parse the "Default" entry for this mode.
        const bool fallsBack =
            mode != GameMode::Default && !winlines[gameModeToString(mode)].exists();
        std::shared_ptr<Winlines> lines;
        if (fallsBack && level.winlines.count(GameMode::Default)) {
            lines = level.winlines[GameMode::Default];
        } else {
            if (!entry.requireArray()) {
                continue;
            }
            // The size is checked before any line is read, so an oversized array costs one error
            // and no allocation of lines.
            if (entry.size() > static_cast<rapidjson::SizeType>(level_limits::MAX_WINLINES)) {
                entry.error("a mode may have at most " +
                            std::to_string(level_limits::MAX_WINLINES) + " winlines, found " +
                            std::to_string(entry.size()));
                continue;
            }
            lines = std::make_shared<Winlines>();
            bool valid = true;
            for (rapidjson::SizeType i = 0; i < entry.size(); ++i) {
                auto line = entry.at(i).requireIntArray();
                valid = valid && line.has_value();
                // The empty line stands in for one that could not be read and never reaches the
                // level, since valid is then false and the whole set is dropped.
                lines->push_back(line.value_or(Winline{}));
            }
            if (!valid) {
                continue;
            }
        }
        // The lines are stored before the grid check, so lines that fail it stay in the level and
        // only the report tells of them.
        level.winlines[mode] = lines;

        // Evaluation indexes the grid with these rows unchecked: check them against the mode.
        auto rows = level.rowCountsPerReel.find(mode);
        // Without row counts there is nothing to compare with, and parseMainData has reported why
        // they are missing.
        if (rows == level.rowCountsPerReel.end()) {
            continue;
        }
        const RowCounts& counts = *rows->second;
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const Winline& line = (*lines)[i];
            // Index i fits shared lines too, because entry is then the "Default" node they were
            // read from.
            const JsonNode lineNode = entry.at(static_cast<rapidjson::SizeType>(i));
            // Lines of the wrong length are skipped here so that the loop below can index counts
            // with each reel of the line.
            if (line.size() != counts.size()) {
                lineNode.error("a winline needs one row per reel: mode " + modeName + " has " +
                               std::to_string(counts.size()) + " reels, this line has " +
                               std::to_string(line.size()) + " rows");
                continue;
            }
            for (std::size_t reel = 0; reel < line.size(); ++reel) {
                // Rows count from 0: a reel with 3 rows takes 0, 1 and 2, and a 3 is reported.
                if (line[reel] < 0 || line[reel] >= counts[reel]) {
                    lineNode.at(static_cast<rapidjson::SizeType>(reel))
                        .error("row " + std::to_string(line[reel]) + " is outside reel " +
                               std::to_string(reel) + " of mode " + modeName +
                               ", which has rows 0 to " + std::to_string(counts[reel] - 1));
                }
            }
        }
    }
}

// Builds one SlotTile per tile and mode, because weight, flags and grid checks can differ between
// modes. Given "Probability" with Default 5 and FreeSpin 0, the tile has weight 5 in Default, is
// absent from FreeSpin and falls back to 5 in BonusGame. What depends on the full list of a mode,
// such as the highest payer and the mystery check, waits until all tiles are read.
void LevelParser::parseTilesData(const JsonNode& root, LevelData& level) {
    const JsonNode tiles = root["Tiles"];
    if (!tiles.requireArray()) {
        return;
    }
    // The largest reward seen so far in a mode and the positions of the tiles that reach it.
    struct HighestPaying {
        int maxReward = 0;
        std::vector<std::size_t> indices;
    };
    std::map<GameMode, HighestPaying> highest;

    for (rapidjson::SizeType i = 0; i < tiles.size(); ++i) {
        const JsonNode tileJson = tiles.at(i);
        if (!tileJson.requireObject()) {
            continue;
        }
        auto name = tileJson["Name"].requireString();
        auto key = tileJson["ItemKey"].requireInt();
        if (!name || !key) {
            continue;
        }
        // Recorded before the weights are looked at, so a trigger may name a tile that has no
        // weight in some mode. If two tiles share a name, the later key replaces the earlier one.
        m_tileKeysByName[*name] = *key;
        const JsonNode probability = tileJson["Probability"];
        if (probability.exists()) {
            if (!probability.requireObject()) {
                continue;
            }
            checkModeKeys(probability);
        }
        for (GameMode mode : m_gameModes) {
            // Without a "Probability" object neither lookup finds a node, the weight stays 0 and
            // the tile is left out of each mode.
            const JsonNode weightNode = lookupForMode(probability, mode);
            double weight = 0.0;
            if (weightNode.exists()) {
                weight = weightNode.requireNumber().value_or(0.0);
                // The isfinite test is needed as well, because a NaN compares false with 0.0 and
                // would pass the first test.
                if (weight < 0.0 || !std::isfinite(weight)) {
                    weightNode.error("a weight must be a finite number of at least 0, found " +
                                     engine::json::describe(*weightNode.value()));
                    continue;
                }
                // Zero is exempt because it means "not in this mode". The range keeps the cast to
                // float below from turning a small weight into 0 or a large one into infinity.
                if (weight != 0.0 &&
                    (weight < level_limits::MIN_WEIGHT || weight > level_limits::MAX_WEIGHT)) {
                    weightNode.error(
                        "a weight other than 0 must be from 1e-30 to 1e30 (weights are held as "
                        "float; scale all weights of the level alike), found " +
                        engine::json::describe(*weightNode.value()));
                    continue;
                }
            }
            if (weight == 0.0) {
                continue;  // the tile does not exist in this mode
            }
            SlotTile tile;
            tile.id = *key;
            tile.name = *name;
            tile.probability = static_cast<float>(weight);
            // Called per mode and not once per tile, since cells of a Precise table are checked
            // against the grid of this mode.
            setPayTableForTile(tile, tileJson, mode, level);
            setExtraFlagsForTile(tile, mode, tileJson, level);

            // The comparison is made within one mode, so tiles that never meet in a mode may share
            // a key.
            auto& modeTiles = level.tiles[mode];
            const auto sameKey = std::find_if(modeTiles.begin(), modeTiles.end(),
                                              [&](const SlotTile& t) { return t.id == *key; });
            if (sameKey != modeTiles.end()) {
                // Triggers and evaluation tell tiles apart by their key alone.
                tileJson["ItemKey"].error(
                    "tile " + quoted(*name) + " has the ItemKey " + std::to_string(*key) +
                    " of tile " + quoted(sameKey->name) + " in mode " +
                    quoted(gameModeToString(mode)) + "; give every tile its own ItemKey");
                continue;
            }
            // Runs after the duplicate check so that a dropped tile cannot count as the highest
            // payer. With rewards 50, 80, 80 the record goes from 50 at index 0 to 80 at index 1,
            // and the third tile adds index 2, so the last two are marked.
            auto& best = highest[mode];
            if (modeTiles.empty() || tile.maxReward > best.maxReward) {
                // The size before push_back is the index this tile is about to get. The emptiness
                // test lets the first tile start the record even if its reward is 0.
                best = {tile.maxReward, {modeTiles.size()}};
            } else if (tile.maxReward == best.maxReward) {
                best.indices.push_back(modeTiles.size());
            }
            // Must stay the last use of tile in the loop body, because its contents are moved
            // away.
            modeTiles.push_back(std::move(tile));
        }
    }

    // Marked only now, since any later tile could have beaten an earlier leader.
    for (auto& [mode, best] : highest) {
        for (std::size_t index : best.indices) {
            level.tiles[mode][index].isHighestPaying = true;
        }
    }
    // Indices are given out once the lists are complete; code that later removes or reorders tiles
    // has to renumber them.
    for (auto& [mode, modeTiles] : level.tiles) {
        for (std::size_t index = 0; index < modeTiles.size(); ++index) {
            modeTiles[index].indexInMode = static_cast<int>(index);
        }
    }
    for (GameMode mode : m_gameModes) {
        const auto& modeTiles = level.tiles[mode];
        const std::string modeName = quoted(gameModeToString(mode));
        if (modeTiles.empty()) {
            tiles.error("mode " + modeName +
                        " has no tile with a non-zero \"Probability\"; give "
                        "at least one tile a weight for " +
                        modeName + " or \"Default\"");
            continue;
        }
        // One mystery tile is enough to need a replacement, and the first one found lends its name
        // to the message.
        const auto mystery = std::find_if(modeTiles.begin(), modeTiles.end(),
                                          [](const SlotTile& t) { return t.extraFlags.mystery; });
        if (mystery == modeTiles.end()) {
            continue;
        }
        // Looks for at least one tile with none of the excluded flags. Other flags, such as wild,
        // sticky or multiplier, do not rule a tile out.
        const bool hasReplacement =
            std::any_of(modeTiles.begin(), modeTiles.end(), [](const SlotTile& t) {
                const auto& f = t.extraFlags;
                return !(f.mystery || f.ruby || f.notSubstituteWild || f.stacked ||
                         f.stackedSingle || f.expanding || f.expandingSingle);
            });
        if (!hasReplacement) {
            tiles.error("mystery tile " + quoted(mystery->name) +
                        " has nothing to turn into in mode " + modeName +
                        ": add a plain tile (not mystery, ruby, stacked, expanding or "
                        "NotSubstituteWild) to that mode");
        }
    }
}

// Fills winRule and maxReward together. On each early return the tile keeps its initial values for
// both and so counts as a tile that does not pay.
void LevelParser::setPayTableForTile(SlotTile& tile, const JsonNode& tileJson, GameMode mode,
                                     const LevelData& level) {
    const JsonNode payTable = tileJson["PayTable"];
    if (!payTable.exists()) {
        return;
    }
    // Read before the type of the pay table is tested, so that mistakes in both are reported in
    // one pass.
    auto algorithm = readAlgorithm(tileJson["Algorithm"]);
    if (!payTable.requireArray() || !algorithm) {
        return;
    }
    if (payTable.size() == 0) {
        payTable.error(
            "a pay table needs at least one row; remove \"PayTable\" for a tile that "
            "does not pay");
        return;
    }
    int maxReward = 0;
    // Reads the reward of one row and raises maxReward on the way, which lets both table kinds
    // below share the range checks. An unreadable reward counts as 0. One out of range is reported
    // but still returned and still enters maxReward.
    auto readReward = [&](const JsonNode& row) {
        auto reward = row["Reward"].requireInt();
        if (reward && *reward < 0) {
            row["Reward"].error("a reward must not be negative, found " + std::to_string(*reward));
        } else if (reward && *reward > level_limits::MAX_REWARD) {
            row["Reward"].error("a reward must be at most " +
                                std::to_string(level_limits::MAX_REWARD) +
                                " (tenths of the bet), found " + std::to_string(*reward));
        }
        maxReward = std::max(maxReward, reward.value_or(0));
        return reward.value_or(0);
    };

    // Precise rows name a cell by reel and row, the other algorithms a number of matching tiles,
    // so the two are read into different row types.
    if (*algorithm == AlgorithmType::Precise) {
        std::vector<PayTableRowPrecise> rows;
        for (rapidjson::SizeType i = 0; i < payTable.size(); ++i) {
            const JsonNode row = payTable.at(i);
            if (!row.requireObject()) {
                continue;
            }
            const int reward = readReward(row);
            auto reel = row["Reel"].requireInt();
            auto rowIndex = row["Row"].requireInt();
            // A row without a usable cell is dropped, because no default cell would make sense.
            if (reel && rowIndex) {
                checkCellInGrid(row["Reel"], row["Row"], *reel, *rowIndex, mode, level);
                rows.push_back({*reel, *rowIndex, reward});
            }
        }
        tile.winRule = std::make_shared<WinRulePrecise>(std::move(rows));
    } else {
        std::vector<PayTableRowByCount> rows;
        for (rapidjson::SizeType i = 0; i < payTable.size(); ++i) {
            const JsonNode row = payTable.at(i);
            if (!row.requireObject()) {
                continue;
            }
            const int reward = readReward(row);
            auto count = row["Count"].requireInt();
            if (count && *count < 1) {
                row["Count"].error("a count must be at least 1, found " + std::to_string(*count));
            }
            // Unlike a Precise row, this one is kept if its count cannot be read, with 1 in its
            // place.
            rows.push_back({count.value_or(1), reward});
        }
        // Scatter counts over the whole grid and needs no algorithm object; the other types left
        // at this point count along winlines and get one from getWinlineAlgorithmByType.
        if (*algorithm == AlgorithmType::Scatter) {
            tile.winRule = std::make_shared<WinRuleByCountPerGrid>(std::move(rows));
        } else {
            tile.winRule = std::make_shared<WinRuleByCountPerWinline>(
                std::move(rows), getWinlineAlgorithmByType(*algorithm));
        }
    }
    tile.maxReward = maxReward;
}

// Picks the flag object for the mode and hands each key to its reader in m_flagReaders. The
// readers write straight into tile.extraFlags, so a flag that is not mentioned keeps its initial
// value.
void LevelParser::setExtraFlagsForTile(SlotTile& tile, GameMode mode, const JsonNode& tileJson,
                                       const LevelData& level) {
    const JsonNode flagsByMode = tileJson["ExtraFlags"];
    if (!flagsByMode.exists() || !flagsByMode.requireObject()) {
        return;
    }
    const JsonNode flags = lookupForMode(flagsByMode, mode);
    if (!flags.exists() || !flags.requireObject()) {
        return;
    }
    for (const std::string& name : flags.keys()) {
        auto reader = m_flagReaders.find(name);
        if (reader == m_flagReaders.end()) {
            // A warning and not an error: an unknown flag is passed over and the rest of the tile
            // is still read.
            m_report->warn(flags[name].path(),
                           "unknown extra flag " + quoted(name) +
                               " is ignored (known flags: " + listNames(m_flagReaders) + ")");
            continue;
        }
        // Sticky positions and steps are checked against the grid, which the common reader
        // signature does not carry, so this flag takes its own path.
        if (name == "Sticky") {
            readStickyFlag(tile, flags[name], mode, level);
        } else {
            reader->second(tile, flags[name], mode);
        }
    }
    ExtraflagsContainer& extra = tile.extraFlags;
    // Computed after the loop, because it sums up what the readers have set.
    extra.anyExtraFlagConfigured = extra.isAnyExtraFlagConfigured();
    const JsonNode algorithm = tileJson["Algorithm"];
    if ((extra.isExpanding() && algorithm.exists()) || extra.multiplier) {
        // Called for its error report alone, the result is dropped. An expanding tile may leave
        // "Algorithm" out, so it is checked only if present; with a multiplier the check runs in
        // either case.
        readAlgorithm(algorithm);
    }
}

// Reads duration, movement and start cells, each of them optional. If the mode has no valid row
// counts, the checks that need the grid are skipped and the values are stored as read.
void LevelParser::readStickyFlag(SlotTile& tile, const JsonNode& flag, GameMode mode,
                                 const LevelData& level) {
    if (!flag.requireObject()) {
        return;
    }
    auto sticky = std::make_shared<StickyExtraFlag>();
    const JsonNode duration = flag["Duration"];
    if (duration.exists()) {
        sticky->duration = duration.requireInt().value_or(0);
        if (sticky->duration < 0) {
            duration.error("a duration must not be negative, found " +
                           std::to_string(sticky->duration));
        }
    }
    auto rowCounts = level.rowCountsPerReel.find(mode);
    const RowCounts* counts =
        rowCounts == level.rowCountsPerReel.end() ? nullptr : rowCounts->second.get();
    const std::string modeName = quoted(gameModeToString(mode));

    const JsonNode direction = flag["Direction"];
    if (direction.exists() && direction.requireObject()) {
        sticky->hasDirection = true;
        sticky->randomDirection = direction["Random"].boolOr(false);
        // INT_MAX marks a missing step. It is larger than any grid, so in a fixed direction it
        // fails the check below and leads to the message about the missing key, while a random
        // direction may leave both steps out.
        sticky->reelStep = direction["Reel"].intOr(INT_MAX);
        sticky->rowStep = direction["Row"].intOr(INT_MAX);
        if (!sticky->randomDirection && counts != nullptr) {
            // A move must stay on the grid after one bounce off an edge.
            const long long reels = static_cast<long long>(counts->size());
            // The shortest reel sets the limit because the row step has to work on whichever reel
            // the tile is. With 3, 4 and 3 rows, steps from -2 to 2 pass and 3 or -3 is reported.
            const long long rows = *std::min_element(counts->begin(), counts->end());
            auto checkStep = [&](const char* key, long long step, long long limit,
                                 const char* unit) {
                // The step is a long long here, so taking the absolute value of INT_MIN cannot
                // overflow.
                if (std::llabs(step) < limit) {
                    return;
                }
                const JsonNode node = direction[key];
                // Tells a forgotten key from a step that is too large, since the author of the
                // level has to do something different in each case.
                if (!node.exists()) {
                    node.error(std::string("a fixed Direction without \"") + key + "\" moves " +
                               std::to_string(step) + " " + unit + " a spin, off the grid; add \"" +
                               key + "\": 0 to stay put");
                } else {
                    node.error("a step of " + std::to_string(step) + " " + unit +
                               " must be smaller than the " + std::to_string(limit) + " " + unit +
                               " of mode " + modeName);
                }
            };
            checkStep("Reel", sticky->reelStep, reels, "reels");
            checkStep("Row", sticky->rowStep, rows, "rows");
        }
    }

    const JsonNode start = flag["Start"];
    if (start.exists() && start.requireObject()) {
        sticky->hasStart = true;
        sticky->randomCount = start["RandomCount"].intOr(0);
        const JsonNode positions = start["Positions"];
        if (positions.exists() && positions.requireArray()) {
            for (rapidjson::SizeType i = 0; i < positions.size(); ++i) {
                const JsonNode position = positions.at(i);
                if (!position.requireObject()) {
                    continue;
                }
                auto reel = position["Reel"].requireInt();
                auto row = position["Row"].requireInt();
                if (reel && row) {
                    checkCellInGrid(position["Reel"], position["Row"], *reel, *row, mode, level);
                    // A cell outside the grid is kept as well; checkCellInGrid has reported it.
                    sticky->startPositions.push_back({*reel, *row});
                }
            }
        }
        if (counts != nullptr) {
            int cells = 0;
            for (int rows : *counts) {
                cells += rows;
            }
            // A cell listed twice takes up one place only. On 5 reels of 3 rows, the positions
            // (0,0), (0,0) and (1,2) occupy 2 of 15 cells, so RandomCount may be 0 to 13.
            std::set<std::pair<int, int>> distinct;
            for (const auto& p : sticky->startPositions) {
                distinct.insert({p.reel, p.row});
            }
            const int freeCells = cells - static_cast<int>(distinct.size());
            if (sticky->randomCount < 0 || sticky->randomCount > freeCells) {
                start["RandomCount"].error("must be between 0 and the " +
                                           std::to_string(freeCells) + " cells of mode " +
                                           modeName + " left free by \"Positions\", found " +
                                           std::to_string(sticky->randomCount));
            }
        }
    }
    // Attached even if checks above have failed; only a flag that is not an object leaves the tile
    // without it.
    tile.extraFlags.sticky = std::move(sticky);
}

// Fills the table that setExtraFlagsForTile dispatches on. A new flag needs an entry here to be
// recognised at all, and its key then shows up in the list of known flags. The helper lambdas are
// local, so readers capture them by value: a reference would dangle once this function returns.
void LevelParser::buildFlagReaders() {
    // Makes a reader for a plain bool member, so simple flags need one line each. A value that is
    // not a bool leaves the flag false.
    auto boolFlag = [](bool ExtraflagsContainer::*member) {
        return [member](SlotTile& tile, const JsonNode& value, GameMode) {
            tile.extraFlags.*member = value.requireBool().value_or(false);
        };
    };
    // Shared by both stacked flags. Heights out of range are reported but stay in the result, and
    // a value that is not an object gives an empty list.
    auto heights = [](const JsonNode& value) {
        std::vector<int> result;
        if (!value.requireObject()) {
            return result;
        }
        const JsonNode height = value["Height"];
        result = height.requireIntArray().value_or(std::vector<int>{});
        // Tests for an array first, so that a missing or wrongly typed "Height" does not also get
        // the message about an empty one.
        if (height.isArray() && height.size() == 0) {
            height.error("give at least one stack height");
        }
        for (rapidjson::SizeType i = 0; i < result.size(); ++i) {
            if (result[i] < 1 || result[i] > level_limits::MAX_STACK_HEIGHT) {
                // result is non-empty only if the whole array could be read, so index i refers to
                // the same element in both.
                height.at(i).error("a stack height must be from 1 to " +
                                   std::to_string(level_limits::MAX_STACK_HEIGHT) + ", found " +
                                   std::to_string(result[i]));
            }
        }
        return result;
    };

    m_flagReaders["Wild"] = boolFlag(&ExtraflagsContainer::wild);
    m_flagReaders["NotSubstituteWild"] = boolFlag(&ExtraflagsContainer::notSubstituteWild);
    m_flagReaders["Mystery"] = boolFlag(&ExtraflagsContainer::mystery);
    // The pointer itself is the flag: an object is created for true only, and code that tests ruby
    // for null reads false and absent alike.
    m_flagReaders["Ruby"] = [](SlotTile& tile, const JsonNode& value, GameMode) {
        if (value.requireBool().value_or(false)) {
            tile.extraFlags.ruby = std::make_shared<RubyExtraFlag>();
        }
    };
    // The value is not read: the flag's presence makes the tile expand, as the level format
    // has always had it. A value that says otherwise is most likely a mistake: warned.
    auto warnIgnoredValue = [](const JsonNode& value, const char* flag) {
        // true and an object pass in silence. With false or 0 the warning appears and the tile
        // still expands.
        if (value.value() != nullptr && !value.value()->IsTrue() && !value.value()->IsObject()) {
            value.report().warn(value.path(),
                                std::string("the value of \"") + flag + "\" (" +
                                    engine::json::describe(*value.value()) +
                                    ") is ignored: the tile expands whatever it is; "
                                    "remove the flag for a tile that does not expand");
        }
    };
    m_flagReaders["Expanding"] = [warnIgnoredValue](SlotTile& tile, const JsonNode& value,
                                                    GameMode) {
        warnIgnoredValue(value, "Expanding");
        tile.extraFlags.expanding = std::make_shared<ExpandingExtraFlag>();
    };
    m_flagReaders["ExpandingSingle"] = [warnIgnoredValue](SlotTile& tile, const JsonNode& value,
                                                          GameMode) {
        warnIgnoredValue(value, "ExpandingSingle");
        tile.extraFlags.expandingSingle = std::make_shared<ExpandingSingleExtraFlag>();
    };
    // The empty entry makes the lookup by name succeed and puts Sticky among the known flags. The
    // real work is done in readStickyFlag.
    m_flagReaders["Sticky"] = [](SlotTile&, const JsonNode&, GameMode) {};  // needs the level
    m_flagReaders["Multiplier"] = [](SlotTile& tile, const JsonNode& value, GameMode) {
        if (!value.requireObject()) {
            return;
        }
        auto flag = std::make_shared<MultiplierExtraFlag>();
        const auto multiplier = value["Value"].requireInt();
        const auto chance = value["Probability"].requireInt();
        flag->value = multiplier.value_or(0);
        flag->probability = chance.value_or(0);
        // The range is checked only if a number was read; otherwise the 0 put in its place could
        // bring a second error for the same field.
        if (multiplier && (flag->value < level_limits::MIN_MULTIPLIER_VALUE ||
                           flag->value > level_limits::MAX_MULTIPLIER_VALUE)) {
            value["Value"].error("a multiplier must be from " +
                                 std::to_string(level_limits::MIN_MULTIPLIER_VALUE) + " to " +
                                 std::to_string(level_limits::MAX_MULTIPLIER_VALUE) + ", found " +
                                 std::to_string(flag->value));
        }
        if (chance && (flag->probability < 0 || flag->probability > 100)) {
            value["Probability"].error("a probability is a percentage from 0 to 100, found " +
                                       std::to_string(flag->probability));
        }
        // Optional, and true if left out, unlike the two required numbers above.
        flag->involvedInWin = value["InvolvedInWin"].boolOr(true);
        tile.extraFlags.multiplier = std::move(flag);
    };
    m_flagReaders["ReSpin"] = [](SlotTile& tile, const JsonNode& value, GameMode) {
        if (!value.requireObject()) {
            return;
        }
        auto flag = std::make_shared<ReSpinExtraFlag>();
        // The three values are required; one that cannot be read becomes 0 or false, and the flag
        // is still set.
        flag->max = value["Max"].requireInt().value_or(0);
        flag->min = value["Min"].requireInt().value_or(0);
        flag->random = value["Random"].requireBool().value_or(false);
        tile.extraFlags.reSpin = std::move(flag);
    };
    m_flagReaders["Stacked"] = [heights](SlotTile& tile, const JsonNode& value, GameMode) {
        // The flag is set even if heights returns an empty list, so the tile counts as stacked
        // while the report holds the reason.
        tile.extraFlags.stacked =
            std::make_shared<StackedExtraFlag>(StackedExtraFlag{heights(value)});
    };
    m_flagReaders["StackedSingle"] = [heights](SlotTile& tile, const JsonNode& value, GameMode) {
        tile.extraFlags.stackedSingle =
            std::make_shared<StackedSingleExtraFlag>(StackedSingleExtraFlag{heights(value)});
    };
    m_flagReaders["ReelLocation"] = [](SlotTile& tile, const JsonNode& value, GameMode) {
        // The value is the array of numbers itself, with no object around it as in the stacked
        // flags.
        tile.extraFlags.reelLocation = std::make_shared<ReelLocationExtraFlag>(
            ReelLocationExtraFlag{value.requireIntArray().value_or(std::vector<int>{})});
    };
}

// Values in the row override those of the mode the trigger leads to, field by field. If the target
// mode grants 10 free spins, a row without FreeSpinCount gets 10, one with 5 gets 5 and one with 0
// gets 0, because presence decides and not the value.
ActionProperties LevelParser::getActionPropertiesForTrigger(
    const JsonNode& rowJson, const GameModeProperty& targetMode) const {
    ActionProperties properties;
    const JsonNode json = rowJson["ActionProperties"];
    if (json.exists()) {
        // The result is ignored on purpose: the call reports a wrong type, and the lookups below
        // then decide about the defaults.
        json.requireObject();
    }
    const JsonNode bonusGame = json["BonusGame"];
    properties.bonusGame =
        bonusGame.exists() ? bonusGame.requireString().value_or("") : targetMode.bonusGame;
    const JsonNode freeSpins = json["FreeSpinCount"];
    // A negative count of the target mode was reported when the modes were read; it is raised to 0
    // here so that it does not spread into triggers.
    properties.freeSpinCount = freeSpins.exists() ? freeSpins.requireInt().value_or(0)
                                                  : std::max(0, targetMode.freeSpinCount);
    if (freeSpins.exists()) {
        checkFreeSpinCount(freeSpins, properties.freeSpinCount);
    }
    return properties;
}

// Counterpart of setPayTableForTile for triggers. Two modes are involved: targetMode supplies the
// defaults for the action, activeMode is where the trigger runs and so supplies the grid for the
// cell checks. On an early return the trigger is left without a rule.
void LevelParser::setTriggerRuleForTrigger(Trigger& trigger, const JsonNode& triggerJson,
                                           const GameModeProperty& targetMode, GameMode activeMode,
                                           const LevelData& level) {
    auto algorithm = readAlgorithm(triggerJson["Algorithm"]);
    const JsonNode rule = triggerJson["Rule"];
    if (!rule.requireArray() || !algorithm) {
        return;
    }
    if (rule.size() == 0) {
        rule.error("a trigger rule needs at least one row");
        return;
    }
    if (*algorithm == AlgorithmType::Precise) {
        std::vector<TriggerPayTableRowPrecise> rows;
        for (rapidjson::SizeType i = 0; i < rule.size(); ++i) {
            const JsonNode row = rule.at(i);
            if (!row.requireObject()) {
                continue;
            }
            auto reel = row["Reel"].requireInt();
            auto rowIndex = row["Row"].requireInt();
            // Read before the cell is tested, so errors in ActionProperties are reported even for
            // a row that is then dropped.
            ActionProperties properties = getActionPropertiesForTrigger(row, targetMode);
            if (reel && rowIndex) {
                checkCellInGrid(row["Reel"], row["Row"], *reel, *rowIndex, activeMode, level);
                rows.push_back({*reel, *rowIndex, std::move(properties)});
            }
        }
        trigger.rule = std::make_shared<TriggerRulePrecise>(std::move(rows));
        return;
    }
    std::vector<TriggerPayTableRowByCount> rows;
    for (rapidjson::SizeType i = 0; i < rule.size(); ++i) {
        const JsonNode row = rule.at(i);
        if (!row.requireObject()) {
            continue;
        }
        auto count = row["Count"].requireInt();
        if (count && *count < 1) {
            row["Count"].error("a count must be at least 1, found " + std::to_string(*count));
        }
        // The row is kept with a count of 1 if its own cannot be read, just as in the pay tables.
        rows.push_back({count.value_or(1), getActionPropertiesForTrigger(row, targetMode)});
    }
    if (*algorithm == AlgorithmType::Scatter) {
        trigger.rule = std::make_shared<TriggerRuleByCountPerGrid>(std::move(rows));
    } else {
        trigger.rule = std::make_shared<TriggerRuleByCountPerWinline>(
            std::move(rows), getWinlineAlgorithmByType(*algorithm));
    }
}

// Reads all fields of a trigger first and decides afterwards whether it is usable, so one run
// shows all its mistakes. A usable trigger is then copied into each listed mode named in
// CurrentMode, in the order of the file and not sorted by priority. Needs m_tileKeysByName from
// parseTilesData.
void LevelParser::parseTriggersData(const JsonNode& root, LevelData& level) {
    const JsonNode triggers = root["Triggers"];
    if (!triggers.requireArray()) {
        return;
    }
    for (rapidjson::SizeType i = 0; i < triggers.size(); ++i) {
        const JsonNode triggerJson = triggers.at(i);
        if (!triggerJson.requireObject()) {
            continue;
        }
        bool valid = true;
        std::vector<GameMode> activeModes;
        const JsonNode currentModes = triggerJson["CurrentMode"];
        if (currentModes.requireArray()) {
            for (rapidjson::SizeType m = 0; m < currentModes.size(); ++m) {
                auto mode = readGameMode(currentModes.at(m));
                // One unknown name drops the whole trigger, not just that mode.
                valid = valid && mode.has_value();
                if (mode) {
                    activeModes.push_back(*mode);
                }
            }
        } else {
            valid = false;
        }
        auto target = readGameMode(triggerJson["ChangeGameModeTo"]);
        if (target && !isListed(m_gameModes, *target)) {
            triggerJson["ChangeGameModeTo"].error(
                "mode " + quoted(gameModeToString(*target)) +
                " is not one of this machine's \"GameModes\"; add it there or pick another");
            // Treated like an unreadable target from here on. This also keeps the lookup in
            // gameModeProperties further down from inserting an entry for a mode the machine
            // lacks.
            target.reset();
        }
        std::optional<TransitionType> transition;
        if (auto name = triggerJson["TransitionType"].requireString()) {
            transition = stringToTransition(*name);
            if (!transition) {
                triggerJson["TransitionType"].error(
                    "unknown transition type " + quoted(*name) +
                    " (expected one of: " + listNames(m_transitionNames) + ")");
            }
        }
        auto priority = triggerJson["Priority"].requireInt();
        std::optional<int> tileId;
        if (auto tileName = triggerJson["Tile"].requireString()) {
            // Triggers name their tile by "Name" but store its key, which is what tells tiles
            // apart later.
            auto found = m_tileKeysByName.find(*tileName);
            if (found == m_tileKeysByName.end()) {
                triggerJson["Tile"].error("no tile is named " + quoted(*tileName) +
                                          "; \"Tile\" must be the \"Name\" of one of the Tiles");
            } else {
                tileId = found->second;
            }
        }
        Trigger::RewardOptions options;
        // RewardOptions are read for this transition only and ignored for the others. An empty
        // optional compares unequal, so an unknown transition skips the block as well.
        if (transition == TransitionType::HiddenSelectionPopup) {
            const JsonNode rewardOptions = triggerJson["RewardOptions"];
            if (rewardOptions.requireObject()) {
                options.param = rewardOptions["Param"].requireString().value_or("");
                auto values = rewardOptions["Values"].requireIntArray();
                // Values must be readable for the trigger to be kept, while an unreadable Param
                // merely becomes empty.
                valid = valid && values.has_value();
                options.values = values.value_or(std::vector<int>{});
            } else {
                valid = false;
            }
        }
        if (!valid || !target || !transition || !priority || !tileId) {
            continue;
        }
        // Looping over the machine's modes and not over activeModes gives one trigger per mode
        // even if CurrentMode repeats a name: Default, Default, FreeSpin yields two. A known mode
        // that the machine does not list gets none.
        for (GameMode mode : m_gameModes) {
            if (!isListed(activeModes, mode)) {
                continue;
            }
            Trigger trigger;
            trigger.tileId = *tileId;
            trigger.priority = *priority;
            trigger.changeGameModeTo = *target;
            trigger.transitionType = *transition;
            trigger.rewardOptions = options;
            // Built anew for each mode because Precise cells must be checked against the grid of
            // that mode; the modes do not share the rule object.
            setTriggerRuleForTrigger(trigger, triggerJson, level.gameModeProperties[*target], mode,
                                     level);
            level.triggers[mode].push_back(std::move(trigger));
        }
    }
}

// Scales the weights of each mode to percentages: 1 and 3 become 25 and 75. parseLevelData leaves
// the weights as written, so a caller that wants percentages runs this afterwards. A second run
// changes nothing beyond rounding.
void LevelParser::normalizeTilesProbabilities(LevelData& levelData) {
    for (auto& [mode, tiles] : levelData.tiles) {
        // Added up in double, so that small weights are not lost as early as they would be in a
        // float sum.
        double sum = 0.0;
        for (const SlotTile& tile : tiles) {
            sum += tile.probability;
        }
        // A mode without tiles has the sum 0 and is skipped, which avoids a division by zero.
        if (sum <= 0.0) {
            continue;
        }
        for (SlotTile& tile : tiles) {
            tile.probability = static_cast<float>(tile.probability * 100.0 / sum);
        }
    }
}

// Checks each mode by itself. 3, 1, 2 passes, while 1, 3 fails for the gap and 2, 2 for the
// repeat. The run may start at any number, and a mode with no trigger or just one passes.
bool LevelParser::arePrioritiesContiguous(const LevelData& levelData) {
    for (const auto& [mode, triggers] : levelData.triggers) {
        std::vector<int> priorities;
        for (const Trigger& trigger : triggers) {
            priorities.push_back(trigger.priority);
        }
        // Triggers are stored in the order of the file, so the comparison of neighbours below
        // needs a sorted copy.
        std::sort(priorities.begin(), priorities.end());
        for (std::size_t i = 1; i < priorities.size(); ++i) {
            if (priorities[i] != priorities[i - 1] + 1) {
                return false;
            }
        }
    }
    return true;
}

// A smaller number means a higher priority here: in each mode the largest number among triggers to
// BonusGame must be below the smallest of the rest. Bonus 1 and 2 against 3 passes; bonus 2
// against 2 fails, as a tie is not enough.
bool LevelParser::isBonusHigherPriority(const LevelData& levelData) {
    for (const auto& [mode, triggers] : levelData.triggers) {
        int largestBonus = 0;
        // INT_MAX stands for "no other trigger", so a mode with nothing but bonus triggers passes
        // with ordinary priorities.
        int smallestOther = INT_MAX;
        for (const Trigger& trigger : triggers) {
            if (trigger.changeGameModeTo == GameMode::BonusGame) {
                largestBonus = std::max(largestBonus, trigger.priority);
            } else {
                smallestOther = std::min(smallestOther, trigger.priority);
            }
        }
        if (largestBonus >= smallestOther) {
            return false;
        }
    }
    return true;
}
