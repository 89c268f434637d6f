#pragma once

#include <functional>
#include <map>
#include <string>

#include <rapidjson/document.h>

#include "engine/json/ConfigReader.h"
#include "game/levels/LevelAssetsData.h"

class LevelManager;
class WinAnimationsManager;

// Turns a "LevelAssetsConfig.json" document into LevelAssetsData. Every problem is reported
// with its JSON path and value: errors (a missing required key, a wrong type, a name outside
// a vocabulary, a file name that could leave the level's folders) mean the level must not be
// used; warnings (an unknown key, an unknown reel background animation) do not.
// Borrows `levelManager` for the game mode names; it must outlive the parser.
class LevelAssetsParser {
public:
    explicit LevelAssetsParser(const LevelManager& levelManager);

    LevelAssetsData parseLevelAssetsData(const rapidjson::Document& document,
                                         const WinAnimationsManager& winAnimationsManager,
                                         engine::json::ConfigReport& report) const;

    // True when `name` can be looked up as a file without leaving the search paths: not
    // empty, no folder separators, no leading dot, no control characters.
    static bool isPlainFileName(const std::string& name);

private:
    using JsonNode = engine::json::JsonNode;
    using SoundKeyReader = std::function<void(SoundsBank&, const JsonNode&)>;

    void parseTensionData(LevelAssetsData& data, const JsonNode& root) const;
    void parseTileViewsData(LevelAssetsData& data, const JsonNode& root,
                            const WinAnimationsManager& winAnimations) const;
    void parseTileViewList(std::map<int, SlotTileView>& views, const JsonNode& list,
                           const WinAnimationsManager& winAnimations) const;
    void parseGameModeViewData(LevelAssetsData& data, const JsonNode& root) const;
    void parseSoundBanks(LevelAssetsData& data, const JsonNode& root) const;
    void parseBigWinData(LevelAssetsData& data, const JsonNode& root) const;
    void parseTeaserStrip(LevelAssetsData& data, const JsonNode& root) const;
    static void addPreloadingSpineAnimationFileNames(LevelAssetsData& data);

    void buildSoundKeyReaders();
    std::optional<GameMode> readGameMode(const JsonNode& node, const std::string& name) const;

    const LevelManager& m_levelManager;
    std::map<std::string, ReelBGAnimation> m_reelBGAnimationNames;
    std::map<std::string, SoundKeyReader> m_soundKeyReaders;
};
