/*
 * Turns the JSON of a level assets file into a LevelAssetsData, section by section. The section
 * parsers share one ConfigReport and carry on after a bad entry, so a single pass can show several
 * mistakes; the returned data may therefore be incomplete, and the caller must look at the report
 * before using it. Errors make the file unusable, while warnings mark something ignored or
 * doubtful. Sound keys are dispatched through a table of readers built in the constructor, and the
 * list of skeletons to preload is gathered last from the finished views.
 */
#include "game/levels/LevelAssetsParser.h"

#include <cmath>
#include <optional>
#include <set>

#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"

using engine::json::describe;

namespace {

// Used just to warn about misspelt keys. A new section needs its name here as well as a parser
// call in parseLevelAssetsData, or it is reported as ignored.
const std::set<std::string> kTopLevelKeys = {
    "TileViews",  "MultiplierTileViews", "GameModeViewData", "Sounds",
    "BigWinData", "TensionSequence",     "TeaserStrip"};

// Both spellings are accepted and stored as written, so code that reads the music data has to
// handle "CONTINUE" and "continue" alike.
const std::set<std::string> kContinuationNames = {"CONTINUE", "continue", "RESTART", "restart"};
const std::set<std::string> kSequenceNames = {"IN_ORDER", "in_order", "RANDOM", "random"};

// Music may play on at most a minute after the reels stop.
constexpr int kMaxResidualMs = 60000;
// Both ends of the range are allowed: 0 and 100 pass, 100.5 is an error.
constexpr double kMaxTeaserStrip = 100.0;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A file name read from the document; reported and refused when it is not a plain name.
std::optional<std::string> readFileName(const engine::json::JsonNode& node, const char* what) {
    // No value means the name cannot be used, and callers skip whatever it belonged to.
    const auto name = node.requireString();
    if (!name) {
        return std::nullopt;
    }
    if (!LevelAssetsParser::isPlainFileName(*name)) {
        node.error(std::string("not a plain ") + what + " name: " + quoted(*name) +
                   " (no folders, no leading dot)");
        return std::nullopt;
    }
    return name;
}

// Has three outcomes: an empty string when the key is absent, the name when it is good, and no
// value when it is present but unusable. Callers must test for a value, not for empty text.
std::optional<std::string> readOptionalFileName(const engine::json::JsonNode& node,
                                                const char* what) {
    if (!node.exists()) {
        return std::string();
    }
    return readFileName(node, what);
}

// An absent key gives 0, the id for "nothing is played", whereas no value means the key is there
// but cannot be used. The flag picks which of the two name tables is searched, as borders and win
// animations are named separately.
std::optional<int> readAnimationName(const engine::json::JsonNode& node,
                                     const WinAnimationsManager& winAnimations, bool border) {
    if (!node.exists()) {
        return 0;
    }
    const auto name = node.requireString();
    if (!name) {
        return std::nullopt;
    }
    const auto id = border ? winAnimations.getWinBorderAnimationIdFromString(*name)
                           : winAnimations.getWinAnimationIdFromString(*name);
    if (!id) {
        // The message lists the known names, such as "A", "B", with the comma left out before the
        // first.
        std::string known;
        for (const auto& each : border ? winAnimations.getWinBorderAnimationNames()
                                       : winAnimations.getWinAnimationNames()) {
            known += (known.empty() ? "" : ", ") + quoted(each);
        }
        node.error(std::string("unknown ") + (border ? "win border animation " : "win animation ") +
                   quoted(*name) + "; known: " + known);
    }
    return id;
}

// A list of {"id": int, "sfx": name}; the first entry of an id wins.
void readIdSoundList(std::map<int, std::string>& target, const engine::json::JsonNode& list) {
    if (!list.requireArray()) {
        return;
    }
    for (rapidjson::SizeType i = 0; i < list.size(); ++i) {
        const auto entry = list.at(i);
        if (!entry.requireObject()) {
            // A bad entry is passed over and the loop goes on, so mistakes further down the list
            // are found too.
            continue;
        }
        // Both fields are read before either is tested, so an entry with two mistakes has both
        // looked at.
        const auto id = entry["id"].requireInt();
        const auto sfx = readFileName(entry["sfx"], "sound");
        if (!id || !sfx) {
            continue;
        }
        // emplace leaves an existing id alone: id 4 with "a" and then id 4 with "b" keeps "a" and
        // adds a warning.
        if (!target.emplace(*id, *sfx).second) {
            entry["id"].report().warn(
                entry["id"].path(),
                "id " + std::to_string(*id) + " is listed again; the first sound is kept");
        }
    }
}

// Writes just the fields that are present and valid. The others keep their defaults, which mean
// "keep the game's music setting".
void readSpinMusic(SoundsBank::sSpinMusicData& music, const engine::json::JsonNode& node) {
    if (!node.requireObject()) {
        return;
    }
    // Reads one optional word from a fixed set. The target changes on a match alone; an unknown
    // word is an error that lists the accepted ones.
    const auto readName = [](const engine::json::JsonNode& nameNode,
                             const std::set<std::string>& names, std::string& target) {
        if (!nameNode.exists()) {
            return;
        }
        const auto name = nameNode.requireString();
        if (!name) {
            return;
        }
        if (names.count(*name) == 0) {
            std::string known;
            for (const auto& each : names) {
                known += (known.empty() ? "" : ", ") + quoted(each);
            }
            nameNode.error("unknown value " + quoted(*name) + "; known: " + known);
            return;
        }
        target = *name;
    };
    readName(node["continuation"], kContinuationNames, music.continuation);
    readName(node["sequence"], kSequenceNames, music.sequence);
    const auto residualNode = node["residual"];
    if (residualNode.exists()) {
        const auto residual = residualNode.requireInt();
        // -1, 0 and 60000 pass, while -2 and 60001 are errors. Without the key the field stays at
        // its default of -1, the same as writing -1.
        if (residual && (*residual < -1 || *residual > kMaxResidualMs)) {
            residualNode.error("residual must be -1 (keep) or 0 to " +
                               std::to_string(kMaxResidualMs) + " ms, found " +
                               std::to_string(*residual));
        } else if (residual) {
            music.residual = *residual;
        }
    }
    const auto tracks = node["tracks"];
    if (tracks.exists() && tracks.requireArray()) {
        for (rapidjson::SizeType i = 0; i < tracks.size(); ++i) {
            // Good names keep their order from the file; a bad one is left out and the rest are
            // still read.
            if (const auto name = readFileName(tracks.at(i), "sound")) {
                music.tracks.push_back(*name);
            }
        }
    }
}

}  // namespace

LevelAssetsParser::LevelAssetsParser(const LevelManager& levelManager)
    : m_levelManager(levelManager) {
    // "None" is not in this table, since leaving the key out or giving an empty text already means
    // no animation. A new animation needs its name here.
    m_reelBGAnimationNames = {{"ScaleIn", ReelBGAnimation::ScaleIn}};
    buildSoundKeyReaders();
}

// Accepts a bare name such as "reel_stop" and rejects "", ".hidden", "a/b" and "a\b", so a name
// from the file cannot lead out of the folder it is joined to.
bool LevelAssetsParser::isPlainFileName(const std::string& name) {
    if (name.empty() || name[0] == '.') {
        return false;
    }
    for (const char c : name) {
        // The cast matters where char is signed: without it the bytes of a UTF-8 letter would be
        // negative, count as below 0x20 and be refused as control characters.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// Maps each sound key to a function that fills one part of a SoundsBank. Two factories make most
// of them from a pointer to member, so a further plain sound or id list takes one more line here.
void LevelAssetsParser::buildSoundKeyReaders() {
    const auto text = [](std::string SoundsBank::*field) {
        // The member pointer is captured by value, because the reader runs long after this method
        // has returned.
        return [field](SoundsBank& bank, const JsonNode& node) {
            // An empty text keeps the game's sound.
            if (node.value() && node.value()->IsString() && node.value()->GetStringLength() == 0) {
                // Handled before readFileName, which would report an empty text as a bad name.
                bank.*field = std::string();
                return;
            }
            if (const auto name = readFileName(node, "sound")) {
                bank.*field = *name;
            }
        };
    };
    const auto list = [](std::map<int, std::string> SoundsBank::*field) {
        return
            [field](SoundsBank& bank, const JsonNode& node) { readIdSoundList(bank.*field, node); };
    };
    m_soundKeyReaders["line_wins"] = text(&SoundsBank::lineWins);
    m_soundKeyReaders["spin_button_pressed"] = text(&SoundsBank::spinButtonPressed);
    m_soundKeyReaders["spin_button_auto"] = text(&SoundsBank::spinButtonAuto);
    m_soundKeyReaders["reel_stop"] = text(&SoundsBank::reelStop);
    m_soundKeyReaders["special_reel_stop"] = text(&SoundsBank::specialReelStop);
    m_soundKeyReaders["triggers"] = list(&SoundsBank::triggers);
    m_soundKeyReaders["symbol_animation_sounds"] = list(&SoundsBank::symbolAnimationSounds);
    m_soundKeyReaders["symbol_expansion_sounds"] = list(&SoundsBank::symbolExpansionSounds);
    // The spin music is an object with its own fields, so it gets a reader of its own instead of
    // one from the factories.
    m_soundKeyReaders["reel_spin"] = [](SoundsBank& bank, const JsonNode& node) {
        readSpinMusic(bank.spinMusic, node);
    };
}

LevelAssetsData LevelAssetsParser::parseLevelAssetsData(
    const rapidjson::Document& document, const WinAnimationsManager& winAnimationsManager,
    engine::json::ConfigReport& report) const {
    LevelAssetsData data;
    const JsonNode root = JsonNode::root(document, report);
    // Without an object at the top there are no sections to read, so the defaults are returned.
    if (!root.requireObject()) {
        return data;
    }
    for (const auto& key : root.keys()) {
        if (kTopLevelKeys.count(key) == 0) {
            report.warn(key, "unknown key " + quoted(key) + " is ignored");
        }
    }
    // The sections do not depend on one another, so an error in one does not keep the next from
    // being read.
    parseTensionData(data, root);
    parseTileViewsData(data, root, winAnimationsManager);
    parseGameModeViewData(data, root);
    parseSoundBanks(data, root);
    parseBigWinData(data, root);
    parseTeaserStrip(data, root);
    // Must stay last, as it reads the tile views, the multiplier views and the tension sequence
    // filled in above.
    addPreloadingSpineAnimationFileNames(data);
    return data;
}

void LevelAssetsParser::parseTensionData(LevelAssetsData& data, const JsonNode& root) const {
    const JsonNode node = root["TensionSequence"];
    if (!node.exists()) {
        return;
    }
    if (const auto name = readFileName(node, "skeleton")) {
        data.tensionSequence = *name;
        // The flag is set together with the name, so it is true exactly when a usable name was
        // read; the preload list relies on that.
        data.hasTensionSequence = true;
    }
}

void LevelAssetsParser::parseTileViewsData(LevelAssetsData& data, const JsonNode& root,
                                           const WinAnimationsManager& winAnimations) const {
    const JsonNode tileViews = root["TileViews"];
    // "TileViews" is asked for without an existence check because a level needs it, unlike
    // "MultiplierTileViews", which may be left out.
    if (tileViews.requireArray()) {
        parseTileViewList(data.tileViews, tileViews, winAnimations);
    }
    const JsonNode multiplierViews = root["MultiplierTileViews"];
    if (multiplierViews.exists() && multiplierViews.requireArray()) {
        parseTileViewList(data.multiplierTileViews, multiplierViews, winAnimations);
    }
}

// Serves both view lists, so the same rules hold for normal and multiplier tiles. An entry is
// stored whole or not at all.
void LevelAssetsParser::parseTileViewList(std::map<int, SlotTileView>& views, const JsonNode& list,
                                          const WinAnimationsManager& winAnimations) const {
    for (rapidjson::SizeType i = 0; i < list.size(); ++i) {
        const JsonNode entry = list.at(i);
        if (!entry.requireObject()) {
            continue;
        }
        const auto itemKey = entry["ItemKey"].requireInt();
        const auto winAnimation = readAnimationName(entry["WinAnimation"], winAnimations, false);
        const auto border = readAnimationName(entry["WinBorderAnimation"], winAnimations, true);
        const auto effect = readAnimationName(entry["CustomAnimationEffect"], winAnimations, false);
        const auto sound = readOptionalFileName(entry["CustomAnimationSound"], "sound");
        const auto skeleton = readOptionalFileName(entry["CustomAnimationFileName"], "skeleton");
        // The six fields are all read before this test, so one bad field does not hide another.
        // Absent optional fields have a value here, 0 or an empty string, and pass.
        if (!itemKey || !winAnimation || !border || !effect || !sound || !skeleton) {
            continue;
        }
        // The custom animation is played from a skeleton file, so the id alone is not enough. This
        // rule looks at "WinAnimation" and not at "CustomAnimationEffect".
        if (*winAnimation == WinAnimationId::Custom && skeleton->empty()) {
            entry["CustomAnimationFileName"].error(
                "a \"Custom\" win animation needs \"CustomAnimationFileName\" (a skeleton name)");
            continue;
        }
        SlotTileView view;
        view.itemKey = *itemKey;
        view.winAnimationId = *winAnimation;
        view.winBorderAnimationId = *border;
        view.customAnimationSound = *sound;
        view.customAnimationFileName = *skeleton;
        view.customAnimationEffect = *effect;
        views[view.itemKey] = view;  // a later view of the same tile replaces the earlier
    }
}

// The name is passed apart from the node because it may be the node's text, as in
// GameModeViewData, or the key it stands under, as in Sounds. The node just gives the error its
// place in the file.
std::optional<GameMode> LevelAssetsParser::readGameMode(const JsonNode& node,
                                                        const std::string& name) const {
    const auto mode = m_levelManager.stringToGameMode(name);
    if (!mode) {
        node.error("unknown game mode " + quoted(name) +
                   "; known: \"Default\", \"FreeSpin\", \"BonusFreeSpin\", \"BonusGame\"");
    }
    return mode;
}

void LevelAssetsParser::parseGameModeViewData(LevelAssetsData& data, const JsonNode& root) const {
    const JsonNode list = root["GameModeViewData"];
    if (!list.exists() || !list.requireArray()) {
        return;
    }
    for (rapidjson::SizeType i = 0; i < list.size(); ++i) {
        const JsonNode entry = list.at(i);
        if (!entry.requireObject()) {
            continue;
        }
        const JsonNode nameNode = entry["Name"];
        const auto name = nameNode.requireString();
        const auto mode = name ? readGameMode(nameNode, *name) : std::nullopt;
        // Read even when the mode is unusable, so that a bad picture name in the same entry is
        // found in the same pass.
        const auto reelBG = readFileName(entry["ReelBG"], "picture");
        if (!mode || !reelBG) {
            continue;
        }
        GameModeViewData view;
        view.mode = *mode;
        view.reelBG = *reelBG;
        const JsonNode animNode = entry["ReelBGAnim"];
        if (animNode.exists()) {
            const auto anim = animNode.requireString();
            // A value that is not a text shares the end iterator with an unknown name; the test on
            // anim below keeps it from being described as unknown.
            const auto found =
                anim ? m_reelBGAnimationNames.find(*anim) : m_reelBGAnimationNames.end();
            if (found != m_reelBGAnimationNames.end()) {
                // An unknown animation is a warning and not an error, since the background can
                // still be shown without one. An empty text gives no message.
                view.reelBGAnimation = found->second;
            } else if (anim && !anim->empty()) {
                animNode.report().warn(animNode.path(),
                                       "unknown reel background animation " + quoted(*anim) +
                                           "; the background shows without one (known: "
                                           "\"ScaleIn\")");
            }
        }
        // A later entry for the same mode replaces the earlier one, the opposite of the sound
        // banks, where the first is kept.
        data.gameModeViews[view.mode] = view;
    }
}

void LevelAssetsParser::parseSoundBanks(LevelAssetsData& data, const JsonNode& root) const {
    const JsonNode list = root["Sounds"];
    if (!list.exists() || !list.requireArray()) {
        return;
    }
    for (rapidjson::SizeType i = 0; i < list.size(); ++i) {
        const JsonNode entry = list.at(i);
        if (!entry.requireObject()) {
            continue;
        }
        // The mode is the key here, as in {"FreeSpin": {"reel_stop": "click"}}, and one entry may
        // hold several modes.
        for (const auto& modeName : entry.keys()) {
            const JsonNode bankNode = entry[modeName];
            const auto mode = readGameMode(bankNode, modeName);
            if (!mode || !bankNode.requireObject()) {
                continue;
            }
            // Starts empty for each mode, so a key left out means "keep the game's sound" and
            // nothing carries over from another mode.
            SoundsBank bank;
            for (const auto& key : bankNode.keys()) {
                const auto reader = m_soundKeyReaders.find(key);
                if (reader == m_soundKeyReaders.end()) {
                    bankNode.report().warn(bankNode[key].path(),
                                           "unknown sound key " + quoted(key) + " is ignored");
                    continue;
                }
                reader->second(bank, bankNode[key]);
            }
            // emplace does not overwrite, so a second bank for a mode is dropped as a whole; its
            // sounds are not merged into the first.
            if (!data.soundBanks.emplace(*mode, std::move(bank)).second) {
                bankNode.report().warn(
                    bankNode.path(),
                    "game mode " + quoted(modeName) + " has sounds already; the first set is kept");
            }
        }
    }
}

void LevelAssetsParser::parseBigWinData(LevelAssetsData& data, const JsonNode& root) const {
    const JsonNode node = root["BigWinData"];
    if (!node.exists() || !node.requireObject()) {
        return;
    }
    // The order of this table sets the order of the result, whatever order the file uses, and the
    // check for rising thresholds depends on it.
    static const std::pair<const char*, BigWinType> kKeys[] = {
        {"BigWin", BigWinType::BigWin},
        {"MegaWin", BigWinType::MegaWin},
        {"TovaluneWin", BigWinType::TovaluneWin}};
    for (const auto& key : node.keys()) {
        bool known = false;
        // The loop over the file's keys just finds unknown ones; the values are read in the second
        // loop, in table order.
        for (const auto& [name, type] : kKeys) {
            known = known || key == name;
        }
        if (!known) {
            node.report().warn(node[key].path(), "unknown big win key " + quoted(key) +
                                                     " is ignored (known: \"BigWin\", "
                                                     "\"MegaWin\", \"TovaluneWin\")");
        }
    }
    float previous = 0.0f;
    for (const auto& [key, type] : kKeys) {
        const JsonNode valueNode = node[key];
        if (!valueNode.exists()) {
            continue;
        }
        const auto value = valueNode.requireNumber();
        if (!value) {
            continue;
        }
        if (!std::isfinite(*value) || *value <= 0.0) {
            valueNode.error("a win-per-bet threshold must be above 0, found " +
                            describe(*valueNode.value()));
            continue;
        }
        const float threshold = static_cast<float>(*value);
        // Compared with the last accepted threshold, not the highest: 10, 5, 20 warns about 5
        // alone, since 20 is then measured against 5. Equal values pass, and a value that draws
        // the warning is still stored.
        if (threshold < previous) {
            valueNode.report().warn(valueNode.path(), "threshold " + describe(*valueNode.value()) +
                                                          " is below the previous celebration's");
        }
        previous = threshold;
        data.bigWinData.emplace_back(type, threshold);
    }
    // Counts the accepted values, so a rejected threshold has the same effect here as a missing
    // one. None at all is fine and means a level without celebrations.
    if (!data.bigWinData.empty() && data.bigWinData.size() < 3) {
        // The round's big-win step compares the win with all three thresholds.
        node.report().warn(node.path(),
                           "a level that shows celebrations gives all three of "
                           "\"BigWin\", \"MegaWin\" and \"TovaluneWin\"");
    }
}

// Without the key the default of 2.0 from LevelAssetsData stays. An explicit 0 is a valid value
// and is kept.
void LevelAssetsParser::parseTeaserStrip(LevelAssetsData& data, const JsonNode& root) const {
    const JsonNode node = root["TeaserStrip"];
    if (!node.exists()) {
        return;
    }
    const auto value = node.requireNumber();
    if (!value) {
        return;
    }
    if (!std::isfinite(*value) || *value < 0.0 || *value > kMaxTeaserStrip) {
        node.error("teaser multiplier must be 0 to " + std::to_string(int(kMaxTeaserStrip)) +
                   ", found " + describe(*node.value()));
        return;
    }
    data.teaserStrip = static_cast<float>(*value);
}

// The maps run in rising id order, so views 5 "fox" and 2 "owl", multiplier view 1 "fox" and the
// tension sequence "drum" give owl, fox, fox, drum. It appends without clearing, so it should run
// once on a given data object.
void LevelAssetsParser::addPreloadingSpineAnimationFileNames(LevelAssetsData& data) {
    for (const auto& [id, view] : data.tileViews) {
        if (!view.customAnimationFileName.empty()) {
            data.preloadSpineFiles.push_back(view.customAnimationFileName);
        }
    }
    for (const auto& [id, view] : data.multiplierTileViews) {
        if (!view.customAnimationFileName.empty()) {
            data.preloadSpineFiles.push_back(view.customAnimationFileName);
        }
    }
    if (data.hasTensionSequence) {
        data.preloadSpineFiles.push_back(data.tensionSequence);
    }
}
