#include "game/popup/PayTableData.h"

#include <algorithm>

#include "game/app/TextUtils.h"

namespace paytable {
namespace {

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

const engine::ValueMap* defaultFlags(const engine::Value& tile) {
    const engine::Value& flags = member(tile, "ExtraFlags");
    if (flags.getType() != engine::Value::Type::Map) {
        return nullptr;
    }
    const engine::Value& defaults = member(flags, "Default");
    return defaults.getType() == engine::Value::Type::Map ? &defaults.asValueMap() : nullptr;
}

bool hasFlagsWithoutRuby(const engine::Value& tile) {
    const engine::ValueMap* flags = defaultFlags(tile);
    return flags && !flags->count("Ruby");
}

bool isRuby(const engine::Value& tile) {
    const engine::ValueMap* flags = defaultFlags(tile);
    return flags && member(*flags, "Ruby").asBool();
}

std::int64_t topReward(const engine::Value& tile) {
    const auto& rows = member(tile, "PayTable").asValueVector();
    return rows.empty() ? -1 : static_cast<std::int64_t>(member(rows.back(), "Reward").asDouble());
}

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
    return bet > 0 ? reward * bet / 10 : reward;
}

}  // namespace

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
            return rubyB;
        }
        return topReward(b) < topReward(a);
    };
    // A stable sort keeps ties in file order, so the page does not change between openings.
    std::stable_sort(tiles.begin(), tiles.end(), before);
    return tiles;
}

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
        const auto addLine = [&row](const std::string& count, const std::string& value) {
            row.counts += (row.counts.empty() ? "" : "\n") + count;
            row.values += (row.values.empty() ? "" : "\n") + value;
        };
        if (trigger != triggers.end()) {
            row.property = "Free Spins";
            for (const auto& rule : member(trigger->second, "Rule").asValueVector()) {
                const int spins = member(member(rule, "ActionProperties"), "FreeSpinCount").asInt();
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
        if (row.values.empty()) {
            row.property.clear();
            row.counts.clear();
        }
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
    content.winningExamples = linesOf(member(member(rules, "Wining_Combination"), "Default"));
    content.losingExamples = linesOf(member(member(rules, "losing_Combination"), "Default"));
    for (const auto& bullet : member(member(texts, "HowToPlay"), "BulletsText").asValueVector()) {
        content.howToPlay.push_back(bullet.asString());
    }
    return content;
}

}  // namespace paytable
