/*
 * Turns level text into a stored, ready-to-play level: parse the JSON, build the level, compile
 * its modes, then store it. Each failure returns before the store is touched.
 */
#include "game/slot/LevelManager.h"

#include <cstdio>

bool LevelManager::load(const std::string& fileText, int levelIndex,
                        engine::json::ConfigReport& report) {
    rapidjson::Document document;
    if (!engine::json::parseDocument(fileText, document, report)) {
        return false;
    }
    LevelData level = m_parser.parseLevelData(document, report);
    if (!report.ok()) {
        return false;
    }
    level.compiledModes = compileModes(level);
    // Reloading an index destroys the old level's vectors, so pointers into them must be dropped
    // first.
    m_levels[levelIndex] = std::move(level);
    return true;
}

bool LevelManager::load(const std::string& fileText, int levelIndex, const std::string& fileName) {
    engine::json::ConfigReport report(fileName);
    const bool loaded = load(fileText, levelIndex, report);
    // Warnings are printed even when the level loads.
    if (!report.errors().empty() || !report.warnings().empty()) {
        std::fprintf(stderr, "%s", report.toString().c_str());
    }
    if (!loaded) {
        std::fprintf(stderr, "%s: level %d refused\n", fileName.c_str(), levelIndex);
    }
    return loaded;
}
