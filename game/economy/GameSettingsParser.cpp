/*
 * Turns a parsed settings document into the two plain structs the economy manager works from,
 * checking each value on the way. Both structs start out with their defaults, and a field is
 * overwritten only once its value has passed its checks. A bad value therefore goes to the shared
 * report while parsing carries on, so one load can show problems in several fields. The returned
 * struct does not reveal a failure: GameSettingsManager::loadFromText runs both parses, then
 * checks the report before it keeps either result.
 */
#include "game/economy/GameSettingsParser.h"

#include <string>

#include "game/economy/GameSettingsManager.h"
#include "game/economy/JsonNumbers.h"

using economy::requireInt64AtLeast;
using economy::requireIntAtLeast;

GameSettingsData GameSettingsParser::parseGameSettingsData(
    const rapidjson::Value& document, engine::json::ConfigReport& report) const {
    GameSettingsData data;
    const JsonNode root = JsonNode::root(document, report);
    if (!root.requireObject()) {
        return data;
    }
    parseCommonData(root, data);
    parseValidBetsData(root, data);
    parseAllowedBetsCountData(root, data);
    return data;
}

void GameSettingsParser::parseCommonData(const JsonNode& root, GameSettingsData& data) const {
    const JsonNode creditsNode = root["StartCredits"];
    // A missing result leaves the default in place. The upper limit is inclusive: 10^15 is
    // accepted and 10^15 + 1 is refused.
    if (auto credits = requireInt64AtLeast(creditsNode, 0)) {
        if (*credits > MAX_STARTING_CREDITS) {
            creditsNode.error("must be at most " + std::to_string(MAX_STARTING_CREDITS) +
                              " (wins on top of it must still fit), found " +
                              std::to_string(*credits));
        } else {
            data.startingCredits = *credits;
        }
    }
    const JsonNode starsNode = root["StartingStars"];
    if (auto stars = requireIntAtLeast(starsNode, 0)) {
        if (*stars > MAX_STARTING_STARS) {
            starsNode.error("must be at most " + std::to_string(MAX_STARTING_STARS) + ", found " +
                            std::to_string(*stars));
        } else {
            data.startingStars = *stars;
        }
    }
    const JsonNode xpNode = root["StartingXp"];
    if (auto xp = xpNode.requireNumber()) {
        if (*xp < 0.0) {
            xpNode.error("must not be negative, found " + engine::json::describe(*xpNode.value()));
        } else {
            data.startingXp = static_cast<float>(*xp);
        }
    }
}

// The list and the increment are checked independently, so a bad list does not hide a bad
// increment.
void GameSettingsParser::parseValidBetsData(const JsonNode& root, GameSettingsData& data) const {
    const JsonNode validBets = root["ValidBets"];
    if (!validBets.requireObject()) {
        return;
    }
    const JsonNode list = validBets["InitialList"];
    if (auto bets = list.requireIntArray()) {
        // The manager extends the ladder from its last bet, so an empty list must not get through.
        bool ok = !bets->empty();
        if (!ok) {
            list.error("the bet ladder needs at least one bet");
        } else if (bets->size() > static_cast<std::size_t>(GameSettingsManager::MAX_BET_COUNT)) {
            list.error("holds " + std::to_string(bets->size()) + " bets, more than the " +
                       std::to_string(GameSettingsManager::MAX_BET_COUNT) + " a ladder may have");
            ok = false;
        }
        // Stops at the first bad bet, so a list yields one error at most.
        for (std::size_t i = 0; ok && i < bets->size(); ++i) {
            const int bet = (*bets)[i];
            const JsonNode element = list.at(static_cast<rapidjson::SizeType>(i));
            if (bet <= 0) {
                element.error("a bet must be positive, found " + std::to_string(bet));
                // Bets must rise strictly because getMaxBetForStars takes the last allowed rung as
                // the highest bet. With 100, 200, 200 the error lands on index 2.
                ok = false;
            } else if (i > 0 && bet <= (*bets)[i - 1]) {
                element.error("bets must rise along the ladder, found " + std::to_string(bet) +
                              " after " + std::to_string((*bets)[i - 1]));
                ok = false;
            }
        }
        if (ok) {
            data.validBets = *bets;
        }
    }
    // The manager adds this step for each rung past the list: after 100, 200 a step of 50 gives
    // 250, then 300. A minimum of 1 keeps that extension rising.
    if (auto increment = requireIntAtLeast(validBets["BetSequenceIncrement"], 1)) {
        data.betSequenceIncrement = *increment;
    }
}

// The index in the list is the star level, and the value is how many rungs of the bet ladder that
// level may use.
void GameSettingsParser::parseAllowedBetsCountData(const JsonNode& root,
                                                   GameSettingsData& data) const {
    const JsonNode allowed = root["AllowedBetsCount"];
    if (!allowed.requireObject()) {
        return;
    }
    const JsonNode list = allowed["InitialList"];
    if (auto counts = list.requireIntArray()) {
        bool ok = !counts->empty();
        if (!ok) {
            list.error("needs the number of bets allowed at star level 0");
        }
        for (std::size_t i = 0; ok && i < counts->size(); ++i) {
            const JsonNode element = list.at(static_cast<rapidjson::SizeType>(i));
            const int count = (*counts)[i];
            if (count < 1) {
                element.error("every star level needs at least one bet, found " +
                              std::to_string(count));
                ok = false;
            } else if (count > GameSettingsManager::MAX_BET_COUNT) {
                element.error("must be at most " +
                              std::to_string(GameSettingsManager::MAX_BET_COUNT) + " bets, found " +
                              std::to_string(count));
                ok = false;
            } else if (i > 0 && count < (*counts)[i - 1]) {
                // A drop is only warned about and ok stays true: 3, 5, 4 is kept as written, with
                // a warning at index 2.
                root.report().warn(element.path(),
                                   "fewer bets than the star level before (" +
                                       std::to_string(count) + " after " +
                                       std::to_string((*counts)[i - 1]) +
                                       "); a player's chosen bet may be lowered on level-up");
            }
        }
        if (ok) {
            data.allowedBetsCount = *counts;
        }
    }
    // The manager divides by this number for levels past the list, so it must not be 0. With
    // counts 3, 5 and a value of 4, levels 2 to 5 allow 6 bets and level 6 allows 7.
    if (auto levels = requireIntAtLeast(allowed["BetIncrementAfterLevels"], 1)) {
        data.betIncrementAfterLevels = *levels;
    }
}

SimulationSettings GameSettingsParser::parseSimulationData(
    const rapidjson::Value& document, engine::json::ConfigReport& report) const {
    SimulationSettings settings;
    const JsonNode root = JsonNode::root(document, report);
    if (!root.requireObject()) {
        return settings;
    }
    const JsonNode simulation = root["SimulationSettings"];
    if (!simulation.requireObject()) {
        return settings;
    }
    if (auto spins = requireInt64AtLeast(simulation["SimulationSpinCount"], 0)) {
        settings.simulationSpinCount = *spins;
    }
    // Unlike the two counts, the bet may not be 0; the struct's default of 0 remains only when no
    // valid amount was read.
    if (auto bet = requireInt64AtLeast(simulation["SimulationBetAmount"], 1)) {
        settings.simulationBetAmount = *bet;
    }
    const JsonNode autoMaxBet = simulation["IsAutoMaxBetOn"];
    if (auto on = autoMaxBet.requireBool()) {
        settings.isAutoMaxBetOn = *on;
    }
    if (auto runs = requireInt64AtLeast(simulation["RunsTo0"], 0)) {
        settings.runsTo0CoinsCount = *runs;
    }
    return settings;
}
