// Every name a packaged level's asset configuration gives (pictures, frames, skeletons and
// their animations, sounds) must be in the generated content, so a designer's typo fails here
// and not on a player's screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/WavInfo.h"
#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"

namespace fs = std::filesystem;

namespace {

// Two roots: kPackaged holds the level configurations and the win catalogue that give the names,
// kContent the generated pictures, sounds and layouts in which those names have to be found.
const fs::path kContent = SLOTS_CONTENT_DIR;
const fs::path kPackaged = SLOTS_PACKAGED_CONTENT_DIR;
// These strings are also the folder names under gfx, so they go straight into paths.
const char* const kClasses[] = {"HDR", "HD", "SD"};

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A level read the way the game reads it.
struct LoadedLevel {
    std::string folder;
    LevelManager levels;
    WinAnimationsManager winAnimations;
    // Built in the constructor from the two managers above. Members are destroyed in reverse
    // order, so this one goes before the managers it was given.
    std::unique_ptr<LevelAssetsManager> assets;
    engine::json::ConfigReport configReport{"LevelConfig.json"};
    engine::json::ConfigReport assetsReport{"LevelAssetsConfig.json"};
    bool ok = false;

    explicit LoadedLevel(const fs::path& dir) : folder(dir.filename().string()) {
        engine::json::ConfigReport catalogue("data/WinAnimations.json");
        winAnimations.loadFromText(readText(kPackaged / "data" / "WinAnimations.json"), catalogue);
        assets = std::make_unique<LevelAssetsManager>(levels, winAnimations);
        // The reports made by the member initializers carry only a bare file name; these carry the
        // full path, so a message can tell one level from another.
        configReport = engine::json::ConfigReport((dir / "LevelConfig.json").string());
        assetsReport = engine::json::ConfigReport((dir / "LevelAssetsConfig.json").string());
        // The order matters: the assets manager was constructed on levels, so the level goes in
        // first, and a failure there skips the assets and leaves their report without entries.
        // Both are loaded at index 0, the index that level() and data() read back.
        ok = levels.load(readText(dir / "LevelConfig.json"), 0, configReport) &&
             assets->load(readText(dir / "LevelAssetsConfig.json"), 0, assetsReport);
    }
    // Callers assert ok before using either accessor, since after a failed load there may be
    // nothing at index 0.
    const LevelData& level() const { return levels.getLevelData(0); }
    const LevelAssetsData& data() const { return assets->getLevelAssetsData(0); }
};

// The animations the reels play on a view's skeleton (stack postfix "_h", multiplier "_x<m>").
std::set<std::string> neededAnimations(const SlotTile& tile, const SlotTileView& view,
                                       bool multiplierView) {
    // The empty postfix stands for the single tile. Height 1 adds nothing to it, so heights 1, 2
    // and 3 give "", "_2" and "_3".
    std::vector<std::string> postfixes = {""};
    if (tile.extraFlags.stacked) {
        for (int h : tile.extraFlags.stacked->heights) {
            if (h > 1) {
                postfixes.push_back("_" + std::to_string(h));
            }
        }
    }
    std::set<std::string> names;
    // An expanding tile needs the same two animations whatever its stack heights or multiplier, so
    // the postfixes are not used.
    if (view.winAnimationId == WinAnimationId::Expand) {
        return {"start", "loop"};
    }
    // The remaining kinds of win animation ask nothing of a skeleton. The empty set lets
    // missingContent skip the skeleton check when the view names none.
    if (view.winAnimationId != WinAnimationId::Custom) {
        return names;
    }
    // For a tile with stack heights 1 and 3 and multiplier 5, the multiplier view needs start,
    // start_3, loop_x5 and loop_3_x5, and the ordinary view needs loop and loop_3.
    for (const auto& postfix : postfixes) {
        if (multiplierView) {
            names.insert("start" + postfix);
            if (tile.extraFlags.multiplier) {
                names.insert("loop" + postfix + "_x" +
                             std::to_string(tile.extraFlags.multiplier->value));
            }
        } else {
            names.insert("loop" + postfix);
        }
    }
    return names;
}

// Every missing piece of one level's content in one resolution class, one message each,
// naming the assets file, the key and the value.
std::vector<std::string> missingContent(const LoadedLevel& loaded, const fs::path& levelDir,
                                        const std::string& resolution) {
    std::vector<std::string> missing;
    const std::string file = (levelDir / "LevelAssetsConfig.json").string();
    const fs::path levelRoot = kContent / "levels" / loaded.folder;
    const fs::path gfx = levelRoot / "gfx" / resolution;
    auto& files = engine::FileUtils::getInstance();
    // The bare names looked up below, for sounds, skeletons and reel backgrounds, are resolved
    // through these folders. The list is replaced on each call, so a picture that exists only in
    // another class or another level is not found by accident.
    files.setSearchPaths({(kContent / "gfx" / resolution).string(), gfx.string(),
                          (kContent / "sfx").string(), (levelRoot / "sfx").string()});
    auto& frames = engine::SpriteFrameCache::getInstance();
    // The frame cache is shared by the process. Without this, a frame left from the previous class
    // or level would satisfy hasSpriteFrame and hide a gap in this one.
    frames.removeSpriteFrames();
    std::string error;
    // A sheet that fails to load is noted but does not end the check, so the frames it should have
    // held are reported one by one after it.
    if (!frames.addSpriteFramesWithFile((gfx / "LevelTiles.plist").string(), &error)) {
        missing.push_back(file + ": reel sheet " + (gfx / "LevelTiles.plist").string() +
                          " cannot be loaded: " + error);
    }
    // The three helpers below append to missing instead of asserting, so one run gathers all the
    // slips of a level and the typo test can inspect the messages.
    const auto needFrame = [&](const std::string& key, const std::string& name) {
        if (!frames.hasSpriteFrame(name)) {
            missing.push_back(file + ": " + key + ": frame \"" + name + "\" is not in " +
                              resolution + " LevelTiles.plist");
        }
    };
    const auto needSound = [&](const std::string& key, const std::string& name) {
        // An empty name means that no sound was configured, which is allowed.
        if (name.empty()) {
            return;
        }
        const std::string path = files.fullPathForFilename(name + ".wav");
        const std::string bytes = path.empty() ? std::string() : readText(path);
        // Being found is not enough: a file from which no duration can be read is reported as
        // well.
        if (path.empty() || !engine::wavDurationSeconds(bytes, bytes.size())) {
            missing.push_back(file + ": " + key + ": sound \"" + name + "\" has no WAV");
        }
    };
    const auto needSkeleton = [&](const std::string& key, const std::string& name,
                                  const std::set<std::string>& animations) {
        std::string why;
        // Both the .json and the .atlas have to load. When they do not, the early return below
        // leaves a single message with the reason, rather than one more for each animation.
        const auto skeleton = engine::loadSkeletonData(name + ".json", name + ".atlas", 1.0f, &why);
        if (!skeleton) {
            missing.push_back(file + ": " + key + ": skeleton \"" + name + "\": " + why);
            return;
        }
        for (const auto& animation : animations) {
            if (!skeleton->findAnimation(animation)) {
                missing.push_back(file + ": " + key + ": skeleton \"" + name +
                                  "\" has no animation \"" + animation + "\"");
            }
        }
    };

    const LevelData& level = loaded.level();
    const LevelAssetsData& data = loaded.data();
    std::set<int> seen;  // a tile of several modes is checked once
    for (const auto& [mode, tiles] : level.tiles) {
        for (const auto& tile : tiles) {
            if (!seen.insert(tile.id).second) {
                continue;
            }
            const std::string key = "TileViews[ItemKey " + std::to_string(tile.id) + "]";
            // For tile 9 the stem is "9_item", which leads to frames such as 9_item.png,
            // 9_item_3.png for a stack of three and 9_item_x5.png for a multiplier of 5.
            const std::string stem = std::to_string(tile.id) + "_item";
            needFrame(key, stem + ".png");
            if (tile.extraFlags.ruby) {
                needFrame(key, "Gem_big.png");  // the ruby's face is drawn on the gem
            }
            if (tile.extraFlags.stacked) {
                // Unlike the animation postfixes, height 1 is not skipped here: a stack that lists
                // it needs a frame ending in "_1" besides the plain one.
                for (int h : tile.extraFlags.stacked->heights) {
                    needFrame(key, stem + "_" + std::to_string(h) + ".png");
                }
            }
            if (tile.extraFlags.multiplier) {
                needFrame(key,
                          stem + "_x" + std::to_string(tile.extraFlags.multiplier->value) + ".png");
            }
            // The first pass covers the ordinary view, the second the multiplier view. Only a
            // missing ordinary view is an error; a tile without a multiplier view is passed over.
            for (const bool multiplierView : {false, true}) {
                const auto& views = multiplierView ? data.multiplierTileViews : data.tileViews;
                const auto view = views.find(tile.id);
                if (view == views.end()) {
                    if (!multiplierView) {
                        missing.push_back(file + ": " + key + ": tile \"" + tile.name +
                                          "\" has no view");
                    }
                    continue;
                }
                // The prefix joins the key to give the name of the other table, as in
                // MultiplierTileViews[ItemKey 9].CustomAnimationFileName.
                const std::string viewKey =
                    (multiplierView ? "Multiplier" : "") + key + ".CustomAnimationFileName";
                const auto animations = neededAnimations(tile, view->second, multiplierView);
                // Either reason is enough: a named skeleton has to load even if no animation is
                // asked of it, and a view that needs animations is checked even if it names no
                // skeleton.
                if (!view->second.customAnimationFileName.empty() || !animations.empty()) {
                    needSkeleton(viewKey, view->second.customAnimationFileName, animations);
                }
                needSound((multiplierView ? "Multiplier" : "") + key + ".CustomAnimationSound",
                          view->second.customAnimationSound);
            }
        }
    }
    for (const auto& [mode, view] : data.gameModeViews) {
        const std::string key = "GameModeViewData[" + std::to_string(int(mode)) + "].ReelBG";
        needFrame(key, view.reelBG);
        // The background is needed both as a frame of the level sheet and as a picture file of its
        // own, so one misspelt name yields two messages.
        if (files.fullPathForFilename(view.reelBG).empty()) {
            missing.push_back(file + ": " + key + ": picture \"" + view.reelBG + "\" is missing");
        }
    }
    if (data.hasTensionSequence) {
        std::set<std::string> loops;
        // The tension skeleton needs one loop for each distinct reel height over all modes: reels
        // of 3, 4 and 3 rows ask for loop_3 and loop_4.
        for (const auto& [mode, rows] : level.rowCountsPerReel) {
            for (int n : *rows) {
                loops.insert("loop_" + std::to_string(n));
            }
        }
        needSkeleton("TensionSequence", data.tensionSequence, loops);
    }
    // Entries left empty in a bank pass through needSound without a message, so a mode need not
    // fill in every sound.
    for (const auto& [mode, bank] : data.soundBanks) {
        const std::string key = "Sounds[" + std::to_string(int(mode)) + "].";
        needSound(key + "line_wins", bank.lineWins);
        needSound(key + "spin_button_pressed", bank.spinButtonPressed);
        needSound(key + "spin_button_auto", bank.spinButtonAuto);
        needSound(key + "reel_stop", bank.reelStop);
        needSound(key + "special_reel_stop", bank.specialReelStop);
        // The ids of the three maps are left out of the key, so a message points to the entry by
        // its sound name.
        for (const auto& [id, name] : bank.triggers) {
            needSound(key + "triggers", name);
        }
        for (const auto& [id, name] : bank.symbolAnimationSounds) {
            needSound(key + "symbol_animation_sounds", name);
        }
        for (const auto& [id, name] : bank.symbolExpansionSounds) {
            needSound(key + "symbol_expansion_sounds", name);
        }
        for (const auto& track : bank.spinMusic.tracks) {
            needSound(key + "reel_spin.tracks", track);
        }
    }
    return missing;
}

std::vector<fs::path> packagedLevels() {
    std::vector<fs::path> dirs;
    for (const auto& entry : fs::directory_iterator(kPackaged / "levels")) {
        // A folder counts as a level only if it has an assets configuration; other entries are
        // ignored.
        if (fs::exists(entry.path() / "LevelAssetsConfig.json")) {
            dirs.push_back(entry.path());
        }
    }
    // directory_iterator gives no fixed order. Sorting keeps the messages, and the level that
    // counts as the first owner of a skeleton name, the same on each machine.
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

// The tests fill process-wide singletons: sprite frames, textures and search paths. TearDown
// clears them even after a failed assertion, so a later test does not find content it did not
// load.
class LevelAssetsContentTest : public testing::Test {
protected:
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().setSearchPaths({});
    }
};

TEST_F(LevelAssetsContentTest, EveryPackagedLevelHasItsPresentation) {
    const auto levels = packagedLevels();
    // The exact count also guards the loop below, which would pass without checking anything if no
    // level were found. It has to change when a level is added or removed.
    ASSERT_EQ(levels.size(), 4u);
    for (const auto& dir : levels) {
        const LoadedLevel loaded(dir);
        ASSERT_TRUE(loaded.ok) << loaded.configReport.toString() << loaded.assetsReport.toString();
        // A warning in a packaged file is a slip a designer would want to hear of.
        EXPECT_TRUE(loaded.assetsReport.warnings().empty()) << loaded.assetsReport.toString();
        const LevelAssetsData& data = loaded.data();
        EXPECT_TRUE(data.gameModeViews.count(GameMode::Default)) << dir;
        EXPECT_TRUE(data.soundBanks.count(GameMode::Default)) << dir;
        EXPECT_FALSE(data.soundBanks.at(GameMode::Default).spinMusic.tracks.empty()) << dir;
        // This is an ASSERT because the lines below index three entries. Their second values must
        // rise strictly, so two equal ones fail.
        ASSERT_EQ(data.bigWinData.size(), 3u) << dir;
        EXPECT_LT(data.bigWinData[0].second, data.bigWinData[1].second);
        EXPECT_LT(data.bigWinData[1].second, data.bigWinData[2].second);
        // Every mode the machine can be in shows its own reel background and sounds.
        for (const GameMode mode : loaded.level().gameModes) {
            EXPECT_TRUE(data.gameModeViews.count(mode)) << dir << " mode " << int(mode);
        }
        // Every level's machine has scatter triggers, so every level has tension.
        EXPECT_TRUE(data.hasTensionSequence) << dir;
        // Views only for tiles the machine has.
        std::set<int> ids;
        for (const auto& [mode, tiles] : loaded.level().tiles) {
            for (const auto& tile : tiles) {
                ids.insert(tile.id);
            }
        }
        // The reverse of the check in missingContent, which looks for tiles without a view: here a
        // view whose tile id appears in no mode is the error.
        for (const auto& [id, view] : data.tileViews) {
            EXPECT_TRUE(ids.count(id)) << dir << ": view of unknown tile " << id;
        }
    }
}

TEST_F(LevelAssetsContentTest, EveryNameTheAssetsGiveIsGeneratedInEveryClass) {
    for (const auto& dir : packagedLevels()) {
        const LoadedLevel loaded(dir);
        ASSERT_TRUE(loaded.ok) << loaded.assetsReport.toString();
        // Each class is checked on its own, because missingContent sets up the search paths and
        // the sheet for just one.
        for (const char* resolution : kClasses) {
            const auto missing = missingContent(loaded, dir, resolution);
            // The messages are joined so that a single failure prints the whole list for the
            // class.
            std::string all;
            for (const auto& line : missing) {
                all += line + "\n";
            }
            EXPECT_TRUE(missing.empty()) << resolution << ":\n" << all;
        }
    }
}

TEST_F(LevelAssetsContentTest, ATypoInAnAssetsFileIsNamedWithItsKey) {
    // The fruit machine with three slips: a skeleton, a sound and a reel picture misspelt.
    const fs::path dir = fs::path(SLOTS_TEST_DATA_DIR) / "typo-level";
    LoadedLevel loaded(dir);
    // Only the place where generated content is looked up changes. The directory passed to
    // missingContent is still the typo level, so messages name its own file.
    loaded.folder = "level0";  // checked against the fruit machine's generated content
    ASSERT_TRUE(loaded.ok) << loaded.assetsReport.toString();
    const auto missing = missingContent(loaded, dir, "HD");
    std::string all;
    for (const auto& line : missing) {
        all += line + "\n";
    }
    EXPECT_NE(all.find("TileViews[ItemKey 9].CustomAnimationFileName: skeleton \"fruit_wlid\""),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("reel_stop: sound \"fruit_reel_stpo\""), std::string::npos) << all;
    EXPECT_NE(all.find("ReelBG: frame \"fruit_reel_bgg.png\""), std::string::npos) << all;
    EXPECT_NE(all.find("typo-level/LevelAssetsConfig.json"), std::string::npos) << all;
    // One message for the skeleton, one for the sound and two for the picture make four. The exact
    // number also shows that the correct names in the level raise no message.
    EXPECT_EQ(missing.size(), 4u) << all;  // the picture is missing as a frame and as a file
}

TEST_F(LevelAssetsContentTest, SkeletonNamesAreNotSharedBetweenLevels) {
    // Skeletons are cached by name for the whole process: a shared name would play the first
    // level's animation in the second.
    std::map<std::string, std::string> owners;
    for (const auto& dir : packagedLevels()) {
        const LoadedLevel loaded(dir);
        ASSERT_TRUE(loaded.ok);
        for (const auto& name : loaded.data().preloadSpineFiles) {
            // emplace does not overwrite, so the first level to give a name stays its owner. The
            // same name given again within that level is accepted; from another level it fails.
            const auto [owner, added] = owners.emplace(name, loaded.folder);
            EXPECT_TRUE(added || owner->second == loaded.folder)
                << name << " in " << loaded.folder << " and " << owner->second;
        }
    }
}

TEST_F(LevelAssetsContentTest, WinBorderSheetHoldsEveryFrameTheCatalogueCounts) {
    WinAnimationsManager catalogue;
    engine::json::ConfigReport report("data/WinAnimations.json");
    ASSERT_TRUE(
        catalogue.loadFromText(readText(kPackaged / "data" / "WinAnimations.json"), report));
    for (const char* resolution : kClasses) {
        engine::FileUtils::getInstance().setSearchPaths({(kContent / "gfx" / resolution).string()});
        auto& frames = engine::SpriteFrameCache::getInstance();
        for (const auto& border : catalogue.getWinBorderAnimationsDataList()) {
            // The sheets are named relative to the class folder set as the search path above, not
            // to a level's folder.
            const std::string sheet = "win_border/" + border.animationName + ".plist";
            std::string error;
            ASSERT_TRUE(frames.addSpriteFramesWithFile(sheet, &error)) << resolution << error;
            // The beginning and ending frames share one run of numbers from 1: with 4 beginning
            // and 3 ending frames, _l_1.png to _l_7.png must exist. The curve frames are counted
            // the same way under _c_.
            const int lines = border.lineBeginFrameCount + border.lineEndingFrameCount;
            const int curves = border.curveBeginFrameCount + border.curveEndingFrameCount;
            for (int n = 1; n <= lines; ++n) {
                EXPECT_TRUE(frames.hasSpriteFrame(border.animationName + "_l_" + std::to_string(n) +
                                                  ".png"));
            }
            for (int n = 1; n <= curves; ++n) {
                EXPECT_TRUE(frames.hasSpriteFrame(border.animationName + "_c_" + std::to_string(n) +
                                                  ".png"));
            }
            // The frame after the last line frame must be absent, so a catalogue that counts too
            // few fails as well as one that counts too many.
            EXPECT_FALSE(frames.hasSpriteFrame(border.animationName + "_l_" +
                                               std::to_string(lines + 1) + ".png"));
        }
    }
}

TEST_F(LevelAssetsContentTest, GridLayoutHasOneReelRectangleWithBackgroundPerReel) {
    for (const auto& dir : packagedLevels()) {
        const LoadedLevel loaded(dir);
        ASSERT_TRUE(loaded.ok);
        // The search path and the layout name below are both given relative to this root.
        engine::FileUtils::getInstance().setDefaultResourceRootPath(kContent.string());
        engine::FileUtils::getInstance().setSearchPaths({"levels/" + loaded.folder + "/gfx/HD"});
        const std::string name = "levels/" + loaded.folder + "/GridLayer.csb";
        const engine::LayoutFile layout = engine::LayoutLoader::load(name);
        // Reset before the assertion, because a failed ASSERT leaves the test at once and TearDown
        // restores the search paths but not this root.
        engine::FileUtils::getInstance().setDefaultResourceRootPath("");
        ASSERT_TRUE(layout.ok) << layout.message;
        engine::Node* grid = layout.root->getChildByName("slotgrid");
        ASSERT_NE(grid, nullptr) << name;
        const auto reels = loaded.level().rowCountsPerReel.at(GameMode::Default)->size();
        // Starting below zero lets the first rectangle begin at 0. After that the comparison is
        // strict: a reel that ends at 100 needs the next to begin beyond 100, so touching edges
        // fail too.
        float previousRight = -1.0f;
        for (std::size_t i = 0; i < reels; ++i) {
            engine::Node* rect = grid->getChildByName("reelRect" + std::to_string(i));
            ASSERT_NE(rect, nullptr) << name << " reel " << i;
            EXPECT_NE(rect->getChildByName("reel_bg"), nullptr) << name << " reel " << i;
            const engine::Rect box = rect->getBoundingBox();
            EXPECT_GT(box.getMinX(), previousRight) << name << ": reels overlap";
            previousRight = box.getMaxX();
        }
        // Names count from 0, so a machine with 5 reels has reelRect0 to reelRect4, and finding a
        // reelRect5 would mean the layout was made for more reels than the level has.
        EXPECT_EQ(grid->getChildByName("reelRect" + std::to_string(reels)), nullptr) << name;
    }
}

}  // namespace
