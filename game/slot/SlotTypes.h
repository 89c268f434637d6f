#pragma once

#include <cstdint>

// Enumerations with fixed numbers: other files store and compare the numbers.
enum class GameMode : std::uint8_t { Default = 0, FreeSpin = 1, BonusFreeSpin = 2, BonusGame = 3 };

// The mode's name as level files, stored rounds, reports and the game's printed lines spell it.
constexpr const char* gameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::Default:
            return "Default";
        case GameMode::FreeSpin:
            return "FreeSpin";
        case GameMode::BonusFreeSpin:
            return "BonusFreeSpin";
        case GameMode::BonusGame:
            return "BonusGame";
    }
    return "Default";
}

enum class TransitionType : std::uint8_t {
    Direct = 0,
    DirectFreeSpinPopup = 1,
    DirectBonusPopup = 2,
    HiddenSelectionPopup = 3
};

enum class AlgorithmType : std::uint8_t {
    LeftToRight = 0,
    RightToLeft = 1,
    AllDirections = 2,
    NonConsecutiveWinLine = 3,
    Scatter = 4,
    Precise = 5
};

struct TilePosition {
    int reel = 0;  // 0 = leftmost reel
    int row = 0;   // 0 = top visible row

    friend bool operator==(const TilePosition&, const TilePosition&) = default;
};
