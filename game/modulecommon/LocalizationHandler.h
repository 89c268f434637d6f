#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/json/ConfigReader.h"

// The table of texts shown to the player, by key. Modules load their own files into the one
// table; a key keeps the value loaded first, so a module never overrides another's text.
// Texts carry numbered placeholders: the token followed by 1, 2, ... ("__val1").
class LocalizationHandler {
public:
    static void setDefaultLanguage(const std::string& code) { m_defaultLanguageCode = code; }
    static const std::string& getDefaultLanguage() { return m_defaultLanguageCode; }
    // The device's language code ("en", "de"); taken from the environment's locale when not set.
    static void setCurrentLanguage(const std::string& code) { m_currentLanguage = code; }
    static const std::string& getCurrentLanguage();
    static void setVariableToken(const std::string& token) { m_variableToken = token; }

    // Reads folder + baseName + "_" + language + ".json", falling back to the default
    // language when that file is missing, empty or broken. Problems are appended to `errors`
    // (one line each, naming file, JSON path and value) or printed to stderr when null.
    static bool loadCurrentLanguageFile(const std::string& folder, const std::string& baseName,
                                        std::vector<std::string>* errors = nullptr);
    // Merges one JSON object of key to text; entries that are not texts are reported and
    // skipped. Returns false when the text is not a JSON object at all.
    static bool loadFromText(const std::string& text, engine::json::ConfigReport& report);

    // `out` = the key's text (empty for an unknown key) with the placeholders 1..count replaced
    // by the C texts that follow, stopping at the first null one.
    static void getLocalizedValue(const std::string& key, std::string& out, int count, ...);
    static std::string getLocalizedValue(const std::string& key,
                                         const std::vector<std::string>& arguments = {});
    static bool hasKey(const std::string& key) { return m_localizedStrings.count(key) != 0; }

    static void clear() { m_localizedStrings.clear(); }

private:
    static std::string substitute(const std::string& text,
                                  const std::vector<std::string>& arguments);

    static std::map<std::string, std::string> m_localizedStrings;
    static std::string m_defaultLanguageCode;
    static std::string m_variableToken;
    static std::string m_currentLanguage;
};
