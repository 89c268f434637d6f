/*
 * Keeps the prize tables of two bonus games in maps keyed by level index. loadForLevel drives the
 * work: it gathers the bonus names found in a level's triggers, reads the matching JSON files and
 * hands each text to one of the two load functions. Those parse the text, let BonusGamesParser
 * check it and replace the level's entry once the result is free of errors. The getters answer
 * later from the maps, with an empty list for a level that has no entry.
 */
#include "game/bonus/BonusGamesManager.h"

#include <set>

#include "engine/files/FileUtils.h"
#include "game/bonus/BonusGamesParser.h"
#include "game/slot/TriggerRules.h"

const std::string BonusGamesManager::MAGI_LAIR = "MagiLair";
const std::string BonusGamesManager::PICK_AN_OBJECT = "PickAnObject";

bool BonusGamesManager::loadMagisLayer(const std::string& fileText, int level,
                                       engine::json::ConfigReport& report) {
    rapidjson::Document document;
    if (!engine::json::parseDocument(fileText, document, report)) {
        return false;
    }
    auto stages = BonusGamesParser::parseMagisLayerData(document, report);
    if (!report.ok() || stages.empty()) {
        return false;
    }
    m_magiLairData[level] = std::move(stages);
    return true;
}

bool BonusGamesManager::loadPickAnObjectLayer(const std::string& fileText, int level,
                                              engine::json::ConfigReport& report) {
    rapidjson::Document document;
    if (!engine::json::parseDocument(fileText, document, report)) {
        return false;
    }
    auto multipliers = BonusGamesParser::parsePickAnObjectData(document, report);
    if (!report.ok() || multipliers.empty()) {
        return false;
    }
    m_pickAnObjectData[level] = std::move(multipliers);
    return true;
}

namespace {

// Adds the bonus names of one trigger to the set. A trigger that leads to another mode or has no
// rule adds nothing, and neither does a rule that is not one of the two by-count kinds.
void collectBonusNames(const Trigger& trigger, std::set<std::string>& names) {
    if (trigger.changeGameModeTo != GameMode::BonusGame || !trigger.rule) {
        return;
    }
    // The rows are reached through a pointer so that one loop serves both rule types; it stays
    // null for other rules.
    const std::vector<TriggerPayTableRowByCount>* rows = nullptr;
    if (auto* winline = dynamic_cast<const TriggerRuleByCountPerWinline*>(trigger.rule.get())) {
        rows = &winline->getRows();
    } else if (auto* grid = dynamic_cast<const TriggerRuleByCountPerGrid*>(trigger.rule.get())) {
        rows = &grid->getRows();
    }
    if (rows == nullptr) {
        return;
    }
    for (const auto& row : *rows) {
        if (!row.actionProperties.bonusGame.empty()) {
            names.insert(row.actionProperties.bonusGame);
        }
    }
}

}  // namespace

void BonusGamesManager::loadForLevel(const LevelData& levelData, const std::string& levelDirectory,
                                     int level, std::vector<std::string>& errors) {
    // A set, so a game named by several rows or triggers is read once and its problems are listed
    // once.
    std::set<std::string> names;
    for (const auto& [mode, triggers] : levelData.triggers) {
        for (const Trigger& trigger : triggers) {
            collectBonusNames(trigger, names);
        }
    }
    for (const std::string& name : names) {
        if (name != MAGI_LAIR && name != PICK_AN_OBJECT) {
            continue;
        }
        const std::string path = levelDirectory + name + ".json";
        const engine::FileUtils& files = engine::FileUtils::getInstance();
        if (!files.isFileExist(path)) {
            continue;  // no table: the built-in values
        }
        engine::json::ConfigReport report(path);
        std::string error;
        auto text = files.getStringFromFile(path, &error);
        // A read failure goes into the same report as parse errors, so the loops below pass both
        // on in the same form.
        if (!text) {
            report.add("", error);
        } else if (name == MAGI_LAIR) {
            // The returned bool is not needed here, because a failed load has already written its
            // reason to the report.
            loadMagisLayer(*text, level, report);
        } else {
            loadPickAnObjectLayer(*text, level, report);
        }
        for (const auto& error : report.errors()) {
            errors.push_back(error.toString());
        }
        // Warnings share the list with errors and are told apart by the prefix. A table that has
        // warnings but no errors is still stored.
        for (const auto& warning : report.warnings()) {
            errors.push_back("warning: " + warning.toString());
        }
    }
}

std::vector<std::vector<int>> BonusGamesManager::getMagiLairData(int level) const {
    auto found = m_magiLairData.find(level);
    return found == m_magiLairData.end() ? std::vector<std::vector<int>>{} : found->second;
}

std::vector<float> BonusGamesManager::getPickAnObjectData(int level) const {
    auto found = m_pickAnObjectData.find(level);
    return found == m_pickAnObjectData.end() ? std::vector<float>{} : found->second;
}

void BonusGamesManager::clear() {
    m_magiLairData.clear();
    m_pickAnObjectData.clear();
}
