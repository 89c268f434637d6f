#pragma once

#include <string>

class SoundEngine;

// The sounds the HUD's buttons play. The spin sounds belong to the game's sound set, which
// swaps them for a level's own when the game mode changes, so they are read at every press.
struct HudSoundNames {
    std::string spin = "fx-spin";
    std::string spinAuto = "fx-spin-auto";
    std::string increaseBet = "fx-increase-bet";
    std::string decreaseBet = "fx-decrease-bet";
};

// The names the sound set holds now; the defaults above when it has none to give.
HudSoundNames currentHudSoundNames(const SoundEngine* sounds);
