/*
 * Parses a level's assets text and stores the result under the level's index once the report shows
 * no error. The load that takes a file name wraps the other one and prints the report, so both
 * follow the same rule.
 */
#include "game/levels/LevelAssetsManager.h"

#include <iostream>

#include "game/reels/WinAnimationsManager.h"

LevelAssetsManager::LevelAssetsManager(const LevelManager& levelManager,
                                       const WinAnimationsManager& winAnimationsManager)
    : m_parser(levelManager), m_winAnimationsManager(winAnimationsManager) {}

bool LevelAssetsManager::load(const std::string& jsonText, int levelId,
                              engine::json::ConfigReport& report) {
    rapidjson::Document document;
    if (!engine::json::parseDocument(jsonText, document, report)) {
        return false;
    }
    // Parsed into a local first: the parser returns partly filled data after an error, and that
    // must not replace what the index holds.
    LevelAssetsData data = m_parser.parseLevelAssetsData(document, m_winAnimationsManager, report);
    if (!report.ok()) {
        return false;
    }
    m_levels[levelId] = std::move(data);
    return true;
}

bool LevelAssetsManager::load(const std::string& jsonText, int levelId,
                              const std::string& fileName) {
    engine::json::ConfigReport report(fileName);
    const bool loaded = load(jsonText, levelId, report);
    if (!report.errors().empty() || !report.warnings().empty()) {
        std::cerr << report.toString();
    }
    if (!loaded) {
        std::cerr << fileName << ": level " << levelId << " assets refused\n";
    }
    return loaded;
}

const LevelAssetsData& LevelAssetsManager::getLevelAssetsData(int levelId) const {
    // Static, so the reference returned for an unknown level stays valid after the call.
    static const LevelAssetsData kEmpty;
    const auto found = m_levels.find(levelId);
    return found == m_levels.end() ? kEmpty : found->second;
}
