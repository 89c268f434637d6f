#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/ConfigReader.h"
#include "game/reels/WinAnimationTypes.h"

// The catalogue of tile win effects and win borders a level may name, with the border frame
// data from "data/WinAnimations.json". Created once at start and read-only afterwards; the
// level assets parser and the border views borrow it for the life of the process.
class WinAnimationsManager {
public:
    static constexpr const char* FILE_NAME = "data/WinAnimations.json";

    // The vocabulary only, no border data (isLoaded() is false until a load succeeds).
    WinAnimationsManager();
    // Reads `path` through the engine's search paths. When the file cannot be used the
    // vocabulary still answers, border data is empty, and getReport() says why.
    explicit WinAnimationsManager(const std::string& path);

    // Parses catalogue text; false (with the errors in `report`) leaves the data unchanged.
    bool loadFromText(const std::string& text, engine::json::ConfigReport& report);

    bool isLoaded() const { return m_loaded; }
    const engine::json::ConfigReport& getReport() const { return m_report; }

    // Empty names mean "none" (id 0); a name outside the vocabulary gives nothing.
    std::optional<int> getWinAnimationIdFromString(const std::string& name) const;
    std::optional<int> getWinBorderAnimationIdFromString(const std::string& name) const;
    // Null when the file defined no border with that id.
    const CircularWinBorderAnimationData* getWinBorderAnimationDataById(int id) const;

    const std::vector<int>& getWinAnimationIdsArray() const { return m_winAnimationIds; }
    std::vector<CircularWinBorderAnimationData> getWinBorderAnimationsDataList() const;

    // Names in the vocabularies (for messages and content checks); none are empty.
    std::vector<std::string> getWinAnimationNames() const;
    std::vector<std::string> getWinBorderAnimationNames() const;

private:
    void fillVocabulary();

    std::map<std::string, int> m_winAnimationIdsByName;
    std::map<int, std::string> m_winAnimationNamesById;
    std::map<std::string, int> m_borderTypeIdsByName;
    std::map<int, std::string> m_borderTypeNamesById;
    std::map<std::string, int> m_borderIdsByName;
    std::map<int, std::string> m_borderNamesById;

    std::vector<int> m_winAnimationIds;
    std::map<int, CircularWinBorderAnimationData> m_borderData;
    engine::json::ConfigReport m_report;
    bool m_loaded = false;
};
