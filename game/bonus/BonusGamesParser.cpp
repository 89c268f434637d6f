/*
 * Turns the JSON of a bonus table into plain lists of numbers, checking shape, count and range on
 * the way. Both functions start from one named member of the root, record a problem at the node it
 * concerns and return an empty list if something was wrong. A wrong outer shape ends the work at
 * once, while a bad element lets the loop go on. No state is kept between calls.
 */
#include "game/bonus/BonusGamesParser.h"

#include <string>

using engine::json::JsonNode;

std::vector<std::vector<int>> BonusGamesParser::parseMagisLayerData(
    const rapidjson::Value& document, engine::json::ConfigReport& report) {
    const JsonNode values = JsonNode::root(document, report)["BonusValues"];
    if (!values.requireArray()) {
        return {};
    }
    if (values.size() == 0) {
        values.error("needs at least the first stage's cards");
        return {};
    }
    if (values.size() > MAGI_LAIR_STAGES) {
        report.warn(values.path(), "the game has three stages; stages after the third are unused");
    }
    // Stages past the third draw a warning, not an error: with four stages the first three are
    // still read and returned.
    const int stageCount = std::min<int>(static_cast<int>(values.size()), MAGI_LAIR_STAGES);
    std::vector<std::vector<int>> stages;
    // Cleared by a bad stage or card without leaving the loop, so one load reports the problems of
    // all the stages read.
    bool ok = true;
    for (int s = 0; s < stageCount; ++s) {
        const JsonNode stageNode = values.at(static_cast<rapidjson::SizeType>(s));
        auto cards = stageNode.requireIntArray();
        if (!cards) {
            ok = false;
            // Skipping a stage moves the later ones forward in the list, which does no harm
            // because a cleared flag discards the list at the end.
            continue;
        }
        if (static_cast<int>(cards->size()) != MAGI_LAIR_CARDS) {
            stageNode.error("a stage needs exactly 12 card values, found " +
                            std::to_string(cards->size()));
            ok = false;
            continue;
        }
        for (int c = 0; c < MAGI_LAIR_CARDS; ++c) {
            const int value = (*cards)[static_cast<std::size_t>(c)];
            const JsonNode cardNode = stageNode.at(static_cast<rapidjson::SizeType>(c));
            // The branches depend on their order. A -1 in the third stage (s = 2) stops here; in
            // the first two stages it passes all three tests. 0 and -2 fall into the second
            // branch, 100001 into the last.
            if (value == -1 && s == MAGI_LAIR_STAGES - 1) {
                cardNode.error(
                    "the third stage is the last; a higher-level card (-1) there "
                    "would end the game without a prize");
                ok = false;
            } else if (value != -1 && value < 1) {
                cardNode.error(
                    "a card is -1 (higher level) or a prize multiplier of at least "
                    "1, found " +
                    std::to_string(value));
                ok = false;
            } else if (value > MAX_PRIZE_MULTIPLIER) {
                cardNode.error("a prize multiplier must be at most " +
                               std::to_string(MAX_PRIZE_MULTIPLIER) + ", found " +
                               std::to_string(value));
                ok = false;
            }
        }
        stages.push_back(std::move(*cards));
    }
    if (!ok) {
        return {};
    }
    return stages;
}

std::vector<float> BonusGamesParser::parsePickAnObjectData(const rapidjson::Value& document,
                                                           engine::json::ConfigReport& report) {
    const JsonNode list = JsonNode::root(document, report)["BetMultipliers"];
    if (!list.requireArray()) {
        return {};
    }
    if (list.size() != PICK_AN_OBJECT_OBJECTS) {
        list.error("the game has five objects and needs exactly 5 multipliers, found " +
                   std::to_string(list.size()));
        return {};
    }
    std::vector<float> multipliers;
    bool ok = true;
    for (rapidjson::SizeType i = 0; i < list.size(); ++i) {
        const JsonNode element = list.at(i);
        auto value = element.requireNumber();
        if (!value) {
            ok = false;
        } else if (*value < 0.0) {
            // Zero passes, unlike on a card: an object may hide nothing.
            element.error("a multiplier must not be negative, found " +
                          engine::json::describe(*element.value()));
            ok = false;
        } else if (*value > MAX_PRIZE_MULTIPLIER) {
            element.error("a multiplier must be at most " + std::to_string(MAX_PRIZE_MULTIPLIER) +
                          ", found " + engine::json::describe(*element.value()));
            ok = false;
        } else {
            // The range is checked on the double before it is narrowed to float. The order of the
            // list is kept.
            multipliers.push_back(static_cast<float>(*value));
        }
    }
    if (!ok) {
        return {};
    }
    return multipliers;
}
