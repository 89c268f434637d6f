/*
 * Translates win effect and border names to ids and serves the border frame data read from a JSON
 * catalogue. The names are built in: both constructors fill them before any text is parsed,
 * because the parser is handed those tables. Loading goes from file to text to parsed data, and
 * the stored data changes only when the report is ok at the end, so a failed load leaves the name
 * lookups working and earlier border data in place.
 */
#include "game/reels/WinAnimationsManager.h"

#include "engine/files/FileUtils.h"
#include "game/reels/WinAnimationsParser.h"

// Reads no file; there is no border data until loadFromText succeeds.
WinAnimationsManager::WinAnimationsManager() : m_report(FILE_NAME) {
    fillVocabulary();
}

WinAnimationsManager::WinAnimationsManager(const std::string& path) : m_report(path) {
    fillVocabulary();
    std::string error;
    const auto text = engine::FileUtils::getInstance().getStringFromFile(path, &error);
    if (!text) {
        m_report.add("", "cannot read the win animation catalogue (" + error +
                             "); no win borders are shown");
        return;
    }
    loadFromText(*text, m_report);
}

// Each pair is stored in both directions. None is left out, so it is not in the name lists; the
// lookups take an empty name for it instead.
void WinAnimationsManager::fillVocabulary() {
    const auto add = [](std::map<std::string, int>& ids, std::map<int, std::string>& names,
                        const std::string& name, int id) {
        ids[name] = id;
        names[id] = name;
    };
    add(m_winAnimationIdsByName, m_winAnimationNamesById, "Scale", WinAnimationId::Scale);
    add(m_winAnimationIdsByName, m_winAnimationNamesById, "Expand", WinAnimationId::Expand);
    add(m_winAnimationIdsByName, m_winAnimationNamesById, "Custom", WinAnimationId::Custom);
    add(m_borderTypeIdsByName, m_borderTypeNamesById, "Circular", WinBorderAnimationType::Circular);
    add(m_borderIdsByName, m_borderNamesById, "MagicalLightning",
        WinBorderAnimationId::MagicalLightning);
}

bool WinAnimationsManager::loadFromText(const std::string& text,
                                        engine::json::ConfigReport& report) {
    rapidjson::Document document;
    if (!engine::json::parseDocument(text, document, report)) {
        return false;
    }
    const WinAnimationsParser parser(m_winAnimationIdsByName, m_winAnimationNamesById,
                                     m_borderTypeIdsByName, m_borderTypeNamesById,
                                     m_borderIdsByName, m_borderNamesById);
    WinAnimationsData data = parser.parseWinAnimationsData(document, report);
    if (!report.ok()) {
        return false;
    }
    m_winAnimationIds = std::move(data.winAnimationIds);
    m_borderData = std::move(data.borderData);
    m_loaded = true;
    // The path constructor passes m_report itself, so only a caller's own report needs copying,
    // and only after a successful load.
    if (&report != &m_report) {
        m_report = report;
    }
    return true;
}

std::optional<int> WinAnimationsManager::getWinAnimationIdFromString(
    const std::string& name) const {
    // An empty name is a valid choice of no effect, while an unknown one has no id: "" gives 0,
    // "Scale" gives 1 and "scale", as case counts, gives nullopt.
    if (name.empty()) {
        return WinAnimationId::None;
    }
    const auto found = m_winAnimationIdsByName.find(name);
    if (found == m_winAnimationIdsByName.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<int> WinAnimationsManager::getWinBorderAnimationIdFromString(
    const std::string& name) const {
    if (name.empty()) {
        return WinBorderAnimationId::None;
    }
    const auto found = m_borderIdsByName.find(name);
    if (found == m_borderIdsByName.end()) {
        return std::nullopt;
    }
    return found->second;
}

const CircularWinBorderAnimationData* WinAnimationsManager::getWinBorderAnimationDataById(
    int id) const {
    // The pointer leads into m_borderData, so it must not be kept across a successful load, which
    // replaces that data. Null means there is no entry for the id.
    const auto found = m_borderData.find(id);
    return found == m_borderData.end() ? nullptr : &found->second;
}

std::vector<CircularWinBorderAnimationData> WinAnimationsManager::getWinBorderAnimationsDataList()
    const {
    std::vector<CircularWinBorderAnimationData> list;
    for (const auto& [id, data] : m_borderData) {
        list.push_back(data);
    }
    return list;
}

std::vector<std::string> WinAnimationsManager::getWinAnimationNames() const {
    std::vector<std::string> names;
    // Names come from the built-in table in alphabetical order, Custom, Expand, Scale, whether or
    // not a catalogue was loaded.
    for (const auto& [name, id] : m_winAnimationIdsByName) {
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> WinAnimationsManager::getWinBorderAnimationNames() const {
    std::vector<std::string> names;
    for (const auto& [name, id] : m_borderIdsByName) {
        names.push_back(name);
    }
    return names;
}
