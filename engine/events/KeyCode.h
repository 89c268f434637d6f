#pragma once

namespace engine {

// Keys the game reacts to. The host maps its platform's keys onto these; on desktops Escape
// arrives as Back.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Enter = 35,
    Space = 59,
    LeftArrow = 26,
    RightArrow = 27,
    UpArrow = 28,
    DownArrow = 29,
    Other = 1000,
};

}  // namespace engine
