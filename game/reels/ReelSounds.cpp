/*
 * Passes each call straight to the SoundEngine it is given and keeps no state. The names come back
 * by reference and follow the current sound set, so copy one that must stay the same across a mode
 * change.
 */
#include "game/reels/ReelSounds.h"

#include "game/sound/SoundEngine.h"

namespace ReelSounds {

const std::string& reelStop(const SoundEngine& sounds) {
    return sounds.getReelStopSfx();
}

const std::string& specialReelStop(const SoundEngine& sounds) {
    return sounds.getSpecialReelStopSfx();
}

const std::string& expandingSingle(const SoundEngine& sounds) {
    return sounds.getExpandingSingleSfx();
}

const std::string& tensionStart(const SoundEngine& sounds) {
    return sounds.getTensionStartSfx();
}

const std::string& tensionFinish(const SoundEngine& sounds) {
    return sounds.getTensionFinishSfx();
}

int tensionSoundId(const SoundEngine& sounds) {
    return sounds.getTensionSfxId();
}

// Store -1 once the tension start sound is no longer playing, since readers of tensionSoundId take
// that value as "none".
void setTensionSoundId(SoundEngine& sounds, int id) {
    sounds.setTensionSfxId(id);
}

void playSymbolExpansion(SoundEngine& sounds, int tileId) {
    sounds.playSymbolExpansionSfx(tileId);
}

void playSymbolAnimation(SoundEngine& sounds, int tileId) {
    sounds.playSymbolAnimationSfx(tileId);
}

}  // namespace ReelSounds
