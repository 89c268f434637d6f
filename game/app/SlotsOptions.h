#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of the `slots` program.
//
//   slots                                the main menu in a window
//   slots --level level0                 a level in a window
//   slots --headless --session [--autoplay N] [--screenshots DIR]
//                                        the main menu, a level, N spins, the menu again
//   slots --headless --level level0 --autoplay 20 [--seed S] [--bet-index I]
//         [--screenshots DIR --screenshot-every K]
struct SlotsOptions {
    bool help = false;
    bool headless = false;
    // The level folder name under "levels/", e.g. "level0"; its index is the number in it.
    std::string level = "level0";
    int levelIndex = 0;
    // True when --level was given: the program opens that level instead of the main menu.
    bool levelGiven = false;
    // A whole headless visit: the main menu, the first level on it, the spins, the menu again.
    bool session = false;
    // Paid spins to play by pressing the spin button; 0 leaves the spin button to the player.
    unsigned autoplay = 0;
    // Seeds the slot engine's generator so the spins repeat; random when absent.
    std::optional<std::uint32_t> seed;
    // The rung of the bet ladder to play on, clamped to the bets the player may use.
    std::optional<int> betIndex;
    // A PNG of the screen every `screenshotEvery` frames (and the last) into this folder.
    std::string screenshotsDir;
    unsigned screenshotEvery = 0;
    int width = 1280;
    int height = 720;
    // The build settings file of the desktop host (backend address and keys, analytics
    // collector and keys, ...); empty: "Settings.plist" in the writable folder, when there.
    std::string settingsFile;
    // Ends the program after this many frames (0: no limit), as if the window were closed.
    unsigned long long maxFrames = 0;
};

// False with a message naming the argument for anything unknown, missing or out of range.
bool parseSlotsOptions(const std::vector<std::string>& arguments, SlotsOptions& options,
                       std::string& error);
std::string slotsUsage();
// "level7" gives 7; anything else (no digits, a path, a sign) gives nothing.
std::optional<int> levelIndexFromName(const std::string& name);
