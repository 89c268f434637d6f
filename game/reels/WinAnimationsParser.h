#pragma once

#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/json/ConfigReader.h"
#include "game/reels/WinAnimationTypes.h"

// What "data/WinAnimations.json" holds.
struct WinAnimationsData {
    std::vector<int> winAnimationIds;                          // file order
    std::map<int, CircularWinBorderAnimationData> borderData;  // by border id
};

// Reads the win animation catalogue. Every name must be in the vocabularies it is given; an
// unknown name, a missing key or a wrong type is reported with its JSON path and value.
// The maps are borrowed and must outlive the parser.
class WinAnimationsParser {
public:
    using NameToId = std::map<std::string, int>;
    using IdToName = std::map<int, std::string>;

    WinAnimationsParser(const NameToId& winAnimationIds, const IdToName& winAnimationNames,
                        const NameToId& borderTypeIds, const IdToName& borderTypeNames,
                        const NameToId& borderIds, const IdToName& borderNames);

    WinAnimationsData parseWinAnimationsData(const rapidjson::Document& document,
                                             engine::json::ConfigReport& report) const;

private:
    using JsonNode = engine::json::JsonNode;

    void parseWinAnimationsData(WinAnimationsData& data, const JsonNode& root) const;
    void parseWinBorderAnimationsData(WinAnimationsData& data, const JsonNode& root) const;
    void parseCircularWinBorderAnimationData(WinAnimationsData& data, const JsonNode& entry) const;

    const NameToId& m_winAnimationIds;
    const IdToName& m_winAnimationNames;
    const NameToId& m_borderTypeIds;
    const IdToName& m_borderTypeNames;
    const NameToId& m_borderIds;
    const IdToName& m_borderNames;
};
