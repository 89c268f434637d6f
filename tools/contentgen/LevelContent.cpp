/*
 * Turns one level folder's JSON files into the list of pictures, skeletons, animations and sounds
 * that the generator has to make. readLevelContent loads the level config, then the assets config,
 * and merges the tiles of every mode into per-id facts. Frames and skeletons are built from those
 * facts, with animationsFor naming the animations. Problems are appended to the caller's error
 * list. Some of them end the read with false, while others, such as a tile without a view, still
 * return true, so the list has to be checked as well as the result.
 */
#include "tools/contentgen/LevelContent.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <rapidjson/document.h>

#include "game/levels/LevelAssetsManager.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"

namespace fs = std::filesystem;

namespace contentgen {

namespace {

// Binary mode keeps the bytes exactly as stored. An empty file is not an error here: it gives an
// empty text and true, and the parser decides what that means.
bool readText(const fs::path& file, std::string& text, std::vector<std::string>& errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(file.string() + ": cannot be read");
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// The pictures of the nodes named "levelBackground" anywhere in a grid layout document.
void collectBackdrops(const rapidjson::Value& node, std::vector<std::string>& out, int depth) {
    // The root is depth 0, so nodes deeper than 64 are skipped without an error, which bounds the
    // recursion.
    if (!node.IsObject() || depth > 64) {
        return;
    }
    const auto name = node.FindMember("name");
    const auto picture = node.FindMember("picture");
    if (name != node.MemberEnd() && name->value.IsString() &&
        std::string(name->value.GetString()) == "levelBackground" && picture != node.MemberEnd() &&
        picture->value.IsString()) {
        const std::string file = picture->value.GetString();
        // Keeps the order of first appearance and lists a picture shared by several nodes once.
        if (std::find(out.begin(), out.end(), file) == out.end()) {
            out.push_back(file);
        }
    }
    const auto children = node.FindMember("children");
    if (children != node.MemberEnd() && children->value.IsArray()) {
        for (const auto& child : children->value.GetArray()) {
            collectBackdrops(child, out, depth + 1);
        }
    }
}

void collectReport(const engine::json::ConfigReport& report, std::vector<std::string>& errors) {
    for (const auto& error : report.errors()) {
        errors.push_back(error.toString());
    }
}

struct TileFacts {
    std::string name;
    std::set<int> stackHeights;  // "Stacked" heights: one tall picture each
    std::set<int> multipliers;
};

// Merges a tile's entries from all modes by id. Heights {2} in one mode and {3} in another give
// {2, 3}, while the name is simply that of the last entry visited.
std::map<int, TileFacts> tileFacts(const LevelData& level) {
    std::map<int, TileFacts> facts;
    for (const auto& [mode, tiles] : level.tiles) {
        for (const auto& tile : tiles) {
            TileFacts& fact = facts[tile.id];
            fact.name = tile.name;
            if (tile.extraFlags.stacked) {
                for (int h : tile.extraFlags.stacked->heights) {
                    fact.stackHeights.insert(h);
                }
            }
            // Zero and negative values are dropped, so no "_x0" frame or animation is requested.
            if (tile.extraFlags.multiplier && tile.extraFlags.multiplier->value > 0) {
                fact.multipliers.insert(tile.extraFlags.multiplier->value);
            }
        }
    }
    return facts;
}

}  // namespace

// The empty postfix is there from the start, so the plain names exist for any heights. Heights {1,
// 3} give the postfixes "" and "_3", and a Tile then gets loop, start, loop_3 and start_3.
std::set<std::string> animationsFor(LevelSkeleton::Kind kind, const std::set<int>& stackHeights,
                                    const std::set<int>& multipliers,
                                    const std::set<int>& rowCounts) {
    std::set<std::string> names;
    std::vector<std::string> postfixes = {""};
    for (int h : stackHeights) {
        if (h > 1) {
            postfixes.push_back(std::string("_") + std::to_string(h));
        }
    }
    switch (kind) {
        case LevelSkeleton::Kind::Tile:
            for (const auto& postfix : postfixes) {
                names.insert("loop" + postfix);
                names.insert("start" + postfix);
            }
            break;
        // Only loops carry the multiplier. Height 3 with multiplier 2 adds loop_x2 and loop_3_x2
        // to the plain and "_3" names.
        case LevelSkeleton::Kind::Multiplier:
            for (const auto& postfix : postfixes) {
                names.insert("start" + postfix);
                names.insert("loop" + postfix);
                for (int m : multipliers) {
                    names.insert("loop" + postfix + "_x" + std::to_string(m));
                }
            }
            break;
        case LevelSkeleton::Kind::Expansion:
            names.insert("start");
            names.insert("loop");
            break;
        case LevelSkeleton::Kind::Tension:
            for (int rows : rowCounts) {
                names.insert(std::string("loop_") + std::to_string(rows));
            }
            break;
    }
    return names;
}

// Appends to `out` without clearing it, so pass a fresh LevelContent. After a false result it may
// already hold the level name and nothing else.
bool readLevelContent(const std::string& levelDir, const WinAnimationsManager& winAnimations,
                      LevelContent& out, std::vector<std::string>& errors) {
    const fs::path dir = fs::path(levelDir).lexically_normal();
    // A path ending in a slash has an empty filename: "levels/level0/" takes "level0" from its
    // parent path instead.
    out.level =
        dir.filename().empty() ? dir.parent_path().filename().string() : dir.filename().string();
    const fs::path configFile = dir / "LevelConfig.json";
    const fs::path assetsFile = dir / LevelAssetsManager::FILE_NAME;
    std::string configText, assetsText;
    if (!readText(configFile, configText, errors) || !readText(assetsFile, assetsText, errors)) {
        return false;
    }
    LevelManager levels;
    engine::json::ConfigReport configReport(configFile.string());
    // The folder's only level is loaded as index 0. The assets load and both lookups below must
    // use the same index.
    if (!levels.load(configText, 0, configReport)) {
        collectReport(configReport, errors);
        return false;
    }
    LevelAssetsManager assets(levels, winAnimations);
    engine::json::ConfigReport assetsReport(assetsFile.string());
    if (!assets.load(assetsText, 0, assetsReport)) {
        collectReport(assetsReport, errors);
        return false;
    }
    const LevelData& level = levels.getLevelData(0);
    const LevelAssetsData& data = assets.getLevelAssetsData(0);
    const std::map<int, TileFacts> facts = tileFacts(level);

    std::set<int> rowCounts;
    int maxRows = 1;
    for (const auto& [mode, rows] : level.rowCountsPerReel) {
        for (int n : *rows) {
            rowCounts.insert(n);
            maxRows = std::max(maxRows, n);
        }
    }

    out.maxRows = maxRows;
    std::set<std::string> frameNames;
    // The first frame with a given name wins and later ones are ignored. The name is recorded
    // before the frame is moved away.
    const auto addFrame = [&](LevelFrame frame) {
        if (frameNames.insert(frame.name).second) {
            out.frames.push_back(std::move(frame));
        }
    };
    for (const auto& [id, fact] : facts) {
        const std::string stem = std::to_string(id) + "_item";
        addFrame({stem + ".png", fact.name});
        for (int h : fact.stackHeights) {
            addFrame({stem + "_" + std::to_string(h) + ".png", fact.name, h});
        }
        // Heights and multipliers give separate frames. A tile with height 3 and multiplier 2 gets
        // "_3" and "_x2" pictures but no combined one, although its multiplier skeleton does get
        // loop_3_x2.
        for (int m : fact.multipliers) {
            addFrame({stem + "_x" + std::to_string(m) + ".png", fact.name, 1, m});
        }
        // Recorded without stopping, so one run reports every tile that lacks a view.
        if (data.tileViews.count(id) == 0) {
            errors.push_back(assetsFile.string() + ": TileViews: tile " + std::to_string(id) +
                             " (\"" + fact.name + "\") of LevelConfig.json has no view");
        }
    }
    // Modes may share a background. Checking against the same name set as the symbol frames keeps
    // each picture in the sheet once.
    for (const auto& [mode, view] : data.gameModeViews) {
        if (frameNames.insert(view.reelBG).second) {
            out.reelBackgrounds.push_back(view.reelBG);
            out.frames.push_back({view.reelBG});
        }
    }

    // Holds positions rather than pointers, because growing the vector can move its elements.
    std::map<std::string, std::size_t> skeletonIndex;
    // Several tiles may name the same skeleton. The first caller fixes its kind and tile name, and
    // later ones only add animations: if a plain tile and one stacked to 3 share a file, it ends
    // up with loop, start, loop_3 and start_3. An id without facts gives an empty tile name and no
    // stack or multiplier variants.
    const auto addSkeleton = [&](const std::string& name, LevelSkeleton::Kind kind, int tileId) {
        const auto fact = facts.find(tileId);
        const std::set<int> none;
        const std::set<std::string> animations =
            animationsFor(kind, fact == facts.end() ? none : fact->second.stackHeights,
                          fact == facts.end() ? none : fact->second.multipliers, rowCounts);
        auto [it, added] = skeletonIndex.emplace(name, out.skeletons.size());
        if (added) {
            LevelSkeleton skeleton;
            skeleton.name = name;
            skeleton.kind = kind;
            skeleton.tileName = fact == facts.end() ? std::string() : fact->second.name;
            skeleton.rows = maxRows;
            out.skeletons.push_back(skeleton);
        }
        out.skeletons[it->second].animations.insert(animations.begin(), animations.end());
    };
    const auto addViews = [&](const std::map<int, SlotTileView>& views, bool multiplier) {
        for (const auto& [id, view] : views) {
            // An unknown id is reported, but its skeleton is still added below.
            if (facts.count(id) == 0) {
                errors.push_back(assetsFile.string() + ": " +
                                 (multiplier ? "MultiplierTileViews" : "TileViews") + ": ItemKey " +
                                 std::to_string(id) + " is not a tile of LevelConfig.json");
            }
            if (view.customAnimationFileName.empty()) {
                continue;
            }
            // Expansion is tested first, so it also wins for entries of the multiplier views.
            const auto kind = view.winAnimationId == WinAnimationId::Expand
                                  ? LevelSkeleton::Kind::Expansion
                              : multiplier ? LevelSkeleton::Kind::Multiplier
                                           : LevelSkeleton::Kind::Tile;
            addSkeleton(view.customAnimationFileName, kind, id);
        }
    };
    // Plain views go first, so a skeleton named in both maps keeps the kind and tile from here.
    addViews(data.tileViews, false);
    addViews(data.multiplierTileViews, true);
    if (data.hasTensionSequence) {
        addSkeleton(data.tensionSequence, LevelSkeleton::Kind::Tension, -1);
    }

    std::map<std::string, bool> sounds;  // name -> music
    const auto addSound = [&](const std::string& name, bool music) {
        if (!name.empty()) {
            // Once a name is used as music it stays music, whatever order its uses come in. The
            // map also removes repeats and sorts the output by name.
            sounds[name] = sounds[name] || music;
        }
    };
    for (const auto& [id, view] : data.tileViews) {
        addSound(view.customAnimationSound, false);
    }
    for (const auto& [id, view] : data.multiplierTileViews) {
        addSound(view.customAnimationSound, false);
    }
    for (const auto& [mode, bank] : data.soundBanks) {
        for (const auto* name : {&bank.lineWins, &bank.spinButtonPressed, &bank.spinButtonAuto,
                                 &bank.reelStop, &bank.specialReelStop}) {
            addSound(*name, false);
        }
        for (const auto* map :
             {&bank.triggers, &bank.symbolAnimationSounds, &bank.symbolExpansionSounds}) {
            for (const auto& [id, name] : *map) {
                addSound(name, false);
            }
        }
        for (const auto& track : bank.spinMusic.tracks) {
            addSound(track, true);
        }
    }
    for (const auto& [name, music] : sounds) {
        out.sounds.push_back({name, music});
    }

    const fs::path gridFile = dir / "GridLayer.json";
    std::string gridText;
    // The layout is optional: without it there are no backdrops and no error. A file that is
    // unreadable or malformed adds an error but does not change the result.
    if (fs::exists(gridFile) && readText(gridFile, gridText, errors)) {
        rapidjson::Document grid;
        grid.Parse(gridText.c_str(), gridText.size());
        // The object test must come before HasMember, which RapidJSON allows only on objects.
        if (grid.HasParseError() || !grid.IsObject() || !grid.HasMember("root")) {
            errors.push_back(gridFile.string() + ": not a layout file");
        } else {
            collectBackdrops(grid["root"], out.backdrops, 0);
        }
    }

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            out.levelFiles.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified, so sorting keeps the list the same from run to run.
    std::sort(out.levelFiles.begin(), out.levelFiles.end());
    return true;
}

}  // namespace contentgen
