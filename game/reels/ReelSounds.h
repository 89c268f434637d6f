#pragma once

#include <string>

class SoundEngine;

// The sounds the reels and the grid layer play, read from the game's sound set (which swaps
// in each level's own names as the game mode changes), in one place.
namespace ReelSounds {
const std::string& reelStop(const SoundEngine& sounds);
const std::string& specialReelStop(const SoundEngine& sounds);
const std::string& expandingSingle(const SoundEngine& sounds);
const std::string& tensionStart(const SoundEngine& sounds);
const std::string& tensionFinish(const SoundEngine& sounds);
// The id of the playing tension start sound, -1 when none.
int tensionSoundId(const SoundEngine& sounds);
void setTensionSoundId(SoundEngine& sounds, int id);
void playSymbolExpansion(SoundEngine& sounds, int tileId);
void playSymbolAnimation(SoundEngine& sounds, int tileId);
}  // namespace ReelSounds
