#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "engine/json/ConfigReader.h"
#include "game/slot/LevelData.h"
#include "game/slot/WinlineAlgorithms.h"

// Turns a level configuration document into a LevelData. Every problem is reported with its
// JSON path; a level with any error must not be used (LevelManager refuses it).
class LevelParser {
public:
    LevelParser();

    LevelData parseLevelData(const rapidjson::Document& document,
                             engine::json::ConfigReport& report);

    std::optional<GameMode> stringToGameMode(const std::string& name) const;
    std::optional<TransitionType> stringToTransition(const std::string& name) const;
    std::optional<AlgorithmType> stringToAlgorithmType(const std::string& name) const;
    std::string gameModeToString(GameMode mode) const;
    static std::unique_ptr<IWinlineAlgorithm> getWinlineAlgorithmByType(AlgorithmType type);

    // Checks that loading does not apply: a level breaking them still loads.
    static void normalizeTilesProbabilities(LevelData& levelData);
    static bool arePrioritiesContiguous(const LevelData& levelData);
    static bool isBonusHigherPriority(const LevelData& levelData);

private:
    using JsonNode = engine::json::JsonNode;
    using FlagReader = std::function<void(SlotTile&, const JsonNode&, GameMode)>;

    void parseGameModesData(const JsonNode& root, LevelData& level);
    void parseMainData(const JsonNode& root, LevelData& level);
    void parseWinlinesData(const JsonNode& root, LevelData& level);
    void parseTilesData(const JsonNode& root, LevelData& level);
    void parseTriggersData(const JsonNode& root, LevelData& level);
    void setPayTableForTile(SlotTile& tile, const JsonNode& tileJson, GameMode mode,
                            const LevelData& level);
    void setExtraFlagsForTile(SlotTile& tile, GameMode mode, const JsonNode& tileJson,
                              const LevelData& level);
    void setTriggerRuleForTrigger(Trigger& trigger, const JsonNode& triggerJson,
                                  const GameModeProperty& targetMode, GameMode activeMode,
                                  const LevelData& level);
    ActionProperties getActionPropertiesForTrigger(const JsonNode& rowJson,
                                                   const GameModeProperty& targetMode) const;
    void readStickyFlag(SlotTile& tile, const JsonNode& flag, GameMode mode,
                        const LevelData& level);

    // The member named after the mode, else "Default"; null node when neither exists.
    JsonNode lookupForMode(const JsonNode& object, GameMode mode) const;
    void checkModeKeys(const JsonNode& object) const;
    std::optional<GameMode> readGameMode(const JsonNode& node) const;
    std::optional<AlgorithmType> readAlgorithm(const JsonNode& node) const;
    // Free spins granted by a mode property or a trigger row: 0 to the level limit.
    void checkFreeSpinCount(const JsonNode& node, int count) const;
    void checkCellInGrid(const JsonNode& reelNode, const JsonNode& rowNode, int reel, int row,
                         GameMode mode, const LevelData& level) const;
    void buildFlagReaders();

    std::vector<std::pair<std::string, GameMode>> m_gameModeNames;
    std::vector<std::pair<std::string, TransitionType>> m_transitionNames;
    std::vector<std::pair<std::string, AlgorithmType>> m_algorithmNames;
    std::map<std::string, FlagReader> m_flagReaders;

    // Scratch state of one parseLevelData call.
    std::vector<GameMode> m_gameModes;
    std::map<std::string, int> m_tileKeysByName;
    engine::json::ConfigReport* m_report = nullptr;
};
