/*
 * Turns bitmap-font names into text styles. resolve() prefers a style registered under the exact
 * name and otherwise guesses one from words and numbers in the name. loadFromFile() combines both:
 * each JSON entry starts from the guessed style, overrides the keys it gives, and is registered
 * only if it raised no error. Styles live in one shared registry, and loading adds to it without
 * clearing it.
 */
#include "engine/sprites/BitmapFonts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>

#include "engine/files/FileUtils.h"
#include "engine/json/ConfigReader.h"

namespace engine {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Cuts the directory first, so a dot in a folder name does not count: "fonts/gold_big.fnt" gives
// "gold_big". Only '/' separates folders.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The whole text must be six hex digits with an optional '#'; three-digit and eight-digit forms
// give nullopt. "#FFD040" becomes 255, 208, 64: each cast keeps the low eight bits of the shifted
// number.
std::optional<Color3B> parseColor(const std::string& text) {
    static const std::regex pattern("#?([0-9a-fA-F]{6})");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) {
        return std::nullopt;
    }
    const unsigned long rgb = std::stoul(match[1].str(), nullptr, 16);
    return Color3B{static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                   static_cast<unsigned char>(rgb)};
}

}  // namespace

BitmapFontRegistry& BitmapFontRegistry::getInstance() {
    static BitmapFontRegistry registry;
    return registry;
}

void BitmapFontRegistry::registerFont(const std::string& name, const BitmapFontStyle& style) {
    // A second registration of the same name replaces the first.
    m_styles[name] = style;
}

BitmapFontStyle BitmapFontRegistry::resolve(const std::string& name) const {
    // The key is the full name as given, with path, extension and case; only the fallback strips
    // and lowercases it.
    auto found = m_styles.find(name);
    return found == m_styles.end() ? styleFromName(name) : found->second;
}

// Size and colour are guessed independently. "fonts/gold_big.fnt" gives the Bold font at 64
// points, the gold colours and an outline of 4. A name without hints stays at 32 points with the
// default colours and no outline.
BitmapFontStyle BitmapFontRegistry::styleFromName(const std::string& name) {
    const std::string base = lower(baseName(name));
    BitmapFontStyle style;
    // Bitmap fonts are display lettering: bold unless the name asks for Impact (also bold).
    style.font = base.find("impact") != std::string::npos ? "Impact" : "Bold";
    style.fontSize = 32.0f;
    std::smatch match;
    static const std::regex points("(\\d+)\\s*pt");
    static const std::regex trailing("_(\\d+)$");
    // An explicit number beats the size words, and a "pt" number beats a trailing one:
    // "big_42pt_7" is 42 points. The result is held within 4 to 400, so "_2" gives 4.
    if (std::regex_search(base, match, points) || std::regex_search(base, match, trailing)) {
        style.fontSize = static_cast<float>(std::clamp(std::stoi(match[1].str()), 4, 400));
    } else if (base.find("big") != std::string::npos || base.find("large") != std::string::npos) {
        style.fontSize = 64.0f;
    } else if (base.find("small") != std::string::npos) {
        style.fontSize = 20.0f;
    }
    struct Hint {
        const char* word;
        Color3B color;
        Color3B outline;
    };
    static const Hint hints[] = {
        {"gold", {255, 206, 64}, {122, 58, 0}},    {"yellow", {255, 230, 60}, {120, 70, 0}},
        {"grey", {200, 200, 205}, {60, 60, 70}},   {"gray", {200, 200, 205}, {60, 60, 70}},
        {"silver", {220, 224, 232}, {70, 74, 90}}, {"red", {240, 60, 50}, {90, 0, 0}},
        {"green", {90, 220, 80}, {0, 70, 0}},      {"blue", {80, 160, 255}, {0, 30, 100}},
        {"white", {255, 255, 255}, {40, 40, 40}},
    };
    // Table order decides, not the order in the name: "red_gold" takes gold, which is listed
    // before red.
    for (const Hint& hint : hints) {
        if (base.find(hint.word) != std::string::npos) {
            style.color = hint.color;
            style.outlineColor = hint.outline;
            // One unit of outline per 16 points, rounded down but at least 1: 20 points give 1, 64
            // give 4.
            style.outlineSize = std::max(1, static_cast<int>(style.fontSize / 16.0f));
            break;
        }
    }
    return style;
}

bool BitmapFontRegistry::loadFromFile(const std::string& jsonFile, std::string* error) {
    std::string readError;
    std::optional<std::string> text =
        FileUtils::getInstance().getStringFromFile(jsonFile, &readError);
    json::ConfigReport report(jsonFile);
    rapidjson::Document document;
    if (!text) {
        // A read failure goes into the same report as bad entries, so both are printed and
        // returned by the code at the end.
        report.add("", readError);
    } else if (json::parseDocument(*text, document, report)) {
        json::JsonNode root = json::JsonNode::root(document, report);
        if (root.requireObject()) {
            for (const std::string& name : root.keys()) {
                json::JsonNode entry = root[name];
                if (!entry.requireObject()) {
                    continue;
                }
                // Comparing the error count before and after tells whether this entry is at fault,
                // whatever earlier entries reported.
                const std::size_t errorsBefore = report.errors().size();
                // Keys the entry leaves out keep these guesses. The outline guess follows the size
                // in the name, not the "size" key: "gold_big" with size 128 still has outline 4
                // unless "outline" is given.
                BitmapFontStyle style = styleFromName(name);
                style.font = entry["font"].stringOr(style.font);
                if (entry["size"].exists()) {
                    if (auto size = entry["size"].requireNumber()) {
                        if (*size > 0.0 && *size <= 400.0) {
                            style.fontSize = static_cast<float>(*size);
                        } else {
                            entry["size"].error("must be above 0 and at most 400, not " +
                                                json::describe(*entry["size"].value()));
                        }
                    }
                }
                for (const char* key : {"color", "outlineColor"}) {
                    if (!entry[key].exists()) {
                        continue;
                    }
                    if (auto value = entry[key].requireString()) {
                        if (auto color = parseColor(*value)) {
                            (std::string(key) == "color" ? style.color : style.outlineColor) =
                                *color;
                        } else {
                            entry[key].error("not a colour like \"#FFD040\": \"" + *value + "\"");
                        }
                    }
                }
                // Out-of-range outlines are pulled into 0 to 64 without an error, unlike sizes,
                // which are rejected.
                style.outlineSize = std::clamp(entry["outline"].intOr(style.outlineSize), 0, 64);
                if (report.errors().size() == errorsBefore) {
                    registerFont(name, style);
                }
            }
        }
    }
    // One bad entry makes the result false even though the good entries are registered by now.
    if (!report.ok()) {
        const std::string message = report.toString();
        std::fprintf(stderr, "[render] %s\n", message.c_str());
        if (error) {
            *error = message;
        }
    }
    return report.ok();
}

}  // namespace engine
