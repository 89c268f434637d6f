/*
 * Holds one static table of localised texts and looks them up by key, filling numbered
 * placeholders with arguments. The language comes from the environment and decides which JSON file
 * is loaded, with the default language as the fallback. Files add to the same table, so several
 * modules can each load their own, and a lookup works on whatever has been loaded by then. Both
 * getLocalizedValue forms end in substitute, the variadic one after collecting its arguments into
 * a vector.
 */
#include "game/modulecommon/LocalizationHandler.h"

#include "engine/files/FileUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <iostream>
#include <optional>

std::map<std::string, std::string> LocalizationHandler::m_localizedStrings;
std::string LocalizationHandler::m_defaultLanguageCode = "en";
std::string LocalizationHandler::m_variableToken = "__val";
std::string LocalizationHandler::m_currentLanguage;

namespace {

// "de_DE.UTF-8" -> "de"; nothing usable -> empty.
std::string languageFromLocaleName(const char* name) {
    if (name == nullptr) {
        return {};
    }
    std::string code;
    // Reading stops at the first character that is not a letter, which cuts off region and
    // encoding. The length check then turns away "C" with one letter and "POSIX" with five.
    for (const char* c = name; *c != '\0' && std::isalpha(static_cast<unsigned char>(*c)); ++c) {
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    if (code.size() < 2 || code.size() > 3 || code == "c" || code == "posix") {
        return {};
    }
    return code;
}

}  // namespace

const std::string& LocalizationHandler::getCurrentLanguage() {
    if (m_currentLanguage.empty()) {
        // The first variable that yields a usable code wins, and an unusable one is passed over:
        // LC_ALL=C with LANG=fr_FR.UTF-8 gives "fr". The result is cached, so later changes to the
        // environment go unnoticed while m_currentLanguage is set.
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            std::string code = languageFromLocaleName(std::getenv(variable));
            if (!code.empty()) {
                m_currentLanguage = code;
                break;
            }
        }
        if (m_currentLanguage.empty()) {
            m_currentLanguage = m_defaultLanguageCode;
        }
    }
    return m_currentLanguage;
}

// Returns false when the text does not parse or its root is not an object. A value that yields no
// string is skipped while the others still load, so true does not mean that every key was taken.
bool LocalizationHandler::loadFromText(const std::string& text,
                                       engine::json::ConfigReport& report) {
    rapidjson::Document document;
    if (!engine::json::parseDocument(text, document, report)) {
        return false;
    }
    auto root = engine::json::JsonNode::root(document, report);
    if (!root.isObject()) {
        root.error("expected an object of text keys to texts, found " +
                   engine::json::describe(document));
        return false;
    }
    for (const auto& key : root.keys()) {
        auto value = root[key].requireString();
        if (value) {
            m_localizedStrings.emplace(key, *value);  // an existing key keeps its first value
        }
    }
    return true;
}

// With folder "texts/", base name "strings" and language "de" it tries texts/strings_de.json, then
// texts/strings_en.json while the default is "en". The folder is joined as it is, so it must bring
// its own separator. The first file that loads ends the search, so keys missing from it are not
// filled in from the default language.
bool LocalizationHandler::loadCurrentLanguageFile(const std::string& folder,
                                                  const std::string& baseName,
                                                  std::vector<std::string>* errors) {
    auto reportProblems = [errors](const engine::json::ConfigReport& report) {
        for (const auto& error : report.errors()) {
            if (errors) {
                errors->push_back(error.toString());
            } else {
                std::cerr << error.toString() << '\n';
            }
        }
    };

    std::vector<std::string> codes{getCurrentLanguage()};
    // Keeps the same file from being tried twice when the current language is the default one.
    if (m_defaultLanguageCode != codes.front()) {
        codes.push_back(m_defaultLanguageCode);
    }
    for (const auto& code : codes) {
        const std::string path = folder + baseName + "_" + code + ".json";
        // Through the engine's search paths: modules keep their tables among their resources.
        auto text = engine::FileUtils::getInstance().getStringFromFile(path);
        // A missing or empty file is passed over without a report of its own; a file that fails to
        // load has its problems reported before the next is tried.
        if (!text || text->empty()) {
            continue;
        }
        engine::json::ConfigReport report(path);
        const bool loaded = loadFromText(*text, report);
        reportProblems(report);
        if (loaded) {
            return true;
        }
    }
    engine::json::ConfigReport report(folder + baseName + "_" + codes.back() + ".json");
    report.add("", "no localisation file for language \"" + codes.front() +
                       "\" or the default language \"" + m_defaultLanguageCode + "\"");
    reportProblems(report);
    return false;
}

std::string LocalizationHandler::substitute(const std::string& text,
                                            const std::vector<std::string>& arguments) {
    // Placeholders are found in the original text, so an argument that happens to contain a
    // token is never substituted again, and "__val1" does not match the start of "__val12".
    struct Replacement {
        std::size_t position;
        std::size_t length;
        const std::string* argument;
    };
    std::vector<Replacement> replacements;
    // Arguments count from 0 and placeholders from 1. One occurrence is recorded per argument, so
    // a repeat of the same placeholder stays in the text, as does a placeholder without an
    // argument.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string placeholder = m_variableToken + std::to_string(i + 1);
        std::size_t position = text.find(placeholder);
        while (position != std::string::npos) {
            const std::size_t end = position + placeholder.size();
            // A digit after the match means a longer number, so the search moves on. In "__val12
            // of __val1" with one argument, the hit at 0 is followed by "2" and passed over, and
            // the one at 11 is taken.
            if (end >= text.size() || !std::isdigit(static_cast<unsigned char>(text[end]))) {
                break;
            }
            position = text.find(placeholder, position + 1);
        }
        if (position != std::string::npos) {
            replacements.push_back({position, placeholder.size(), &arguments[i]});
        }
    }
    // A translation may use the placeholders in another order than their numbers, while the
    // copying below runs from left to right.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.position < b.position; });
    std::string out;
    std::size_t copied = 0;
    for (const auto& replacement : replacements) {
        if (replacement.position < copied) {
            continue;  // overlapping placeholders cannot happen with distinct numbers
        }
        // `copied` marks how far the original text has been used. For "Win __val1!" with "50", the
        // first 4 characters and the argument are appended, `copied` becomes 10, and the final
        // append adds "!".
        out.append(text, copied, replacement.position - copied);
        out += *replacement.argument;
        copied = replacement.position + replacement.length;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

std::string LocalizationHandler::getLocalizedValue(const std::string& key,
                                                   const std::vector<std::string>& arguments) {
    auto found = m_localizedStrings.find(key);
    if (found == m_localizedStrings.end()) {
        // Callers can test for the empty result to supply their own text, as
        // LeaderboardListLoader::fail does with its error code.
        return {};
    }
    return substitute(found->second, arguments);
}

// The variadic arguments must be const char* and at least `count` of them, unless a null comes
// earlier. A null ends the list, so the placeholders from there on stay in the text. `out` is
// overwritten even when the key is unknown, and is then empty.
void LocalizationHandler::getLocalizedValue(const std::string& key, std::string& out, int count,
                                            ...) {
    std::vector<std::string> arguments;
    va_list list;
    va_start(list, count);
    for (int i = 0; i < count; ++i) {
        const char* argument = va_arg(list, const char*);
        if (argument == nullptr) {
            break;
        }
        arguments.emplace_back(argument);
    }
    va_end(list);
    out = getLocalizedValue(key, arguments);
}
