#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/slot/SlotTypes.h"

// How one tile is drawn and animated when it wins. Ids come from WinAnimationsManager.
struct SlotTileView {
    int itemKey = 0;
    int winAnimationId = 0;        // 0: nothing is played
    int winBorderAnimationId = 0;  // 0: no border
    std::string customAnimationSound;
    std::string customAnimationFileName;  // skeleton base name ("<name>.json" + ".atlas")
    int customAnimationEffect = 0;
};

enum class ReelBGAnimation : int { None = 0, ScaleIn = 1 };

// The reel background of one game mode.
struct GameModeViewData {
    GameMode mode = GameMode::Default;
    std::string reelBG;  // picture name behind the reels
    ReelBGAnimation reelBGAnimation = ReelBGAnimation::None;
};

enum class BigWinType : int { BigWin = 0, MegaWin = 1, TovaluneWin = 2 };

// The sounds of one game mode. Every text is a sound name; empty means "keep the game's".
struct SoundsBank {
    struct sSpinMusicData {
        std::string continuation;  // "CONTINUE"/"continue" or "RESTART"/"restart"; empty: keep
        std::string sequence;      // "IN_ORDER"/"in_order" or "RANDOM"/"random"; empty: keep
        int residual = -1;         // ms the music plays on after the reels stop; -1: keep
        std::vector<std::string> tracks;
    };

    std::string lineWins;
    std::string spinButtonPressed;
    std::string spinButtonAuto;
    std::string reelStop;
    std::string specialReelStop;
    std::map<int, std::string> triggers;               // by triggering tile id
    std::map<int, std::string> symbolAnimationSounds;  // by tile id
    std::map<int, std::string> symbolExpansionSounds;  // by tile id
    sSpinMusicData spinMusic;
};

// The presentation side of one level; never changes what a spin pays.
struct LevelAssetsData {
    std::map<GameMode, GameModeViewData> gameModeViews;
    std::map<int, SlotTileView> tileViews;
    std::map<int, SlotTileView> multiplierTileViews;
    std::map<GameMode, SoundsBank> soundBanks;
    std::vector<std::pair<BigWinType, float>> bigWinData;  // file order BigWin, MegaWin, Tovalune
    std::string tensionSequence;                           // skeleton base name
    bool hasTensionSequence = false;
    float teaserStrip = 2.0f;
    // Skeleton base names to load before play: tile views by id, multiplier views by id, then
    // the tension sequence. A name may appear more than once.
    std::vector<std::string> preloadSpineFiles;
};
