#include "game/reels/ReelSounds.h"

#include "game/sound/SoundEngine.h"

namespace ReelSounds {

const std::string& reelStop(const SoundEngine& sounds) {
    return sounds.reelStopSfx;
}

const std::string& specialReelStop(const SoundEngine& sounds) {
    return sounds.specialReelStopSfx;
}

const std::string& expandingSingle(const SoundEngine& sounds) {
    return sounds.expandingSingleSfx;
}

const std::string& tensionStart(const SoundEngine& sounds) {
    return sounds.tensionStartSfx;
}

const std::string& tensionFinish(const SoundEngine& sounds) {
    return sounds.tensionFinishSfx;
}

int tensionSoundId(const SoundEngine& sounds) {
    return sounds.tensionSfxId;
}

void setTensionSoundId(SoundEngine& sounds, int id) {
    sounds.tensionSfxId = id;
}

void playSymbolExpansion(SoundEngine& sounds, int tileId) {
    sounds.playSymbolExpansionSfx(tileId);
}

void playSymbolAnimation(SoundEngine& sounds, int tileId) {
    sounds.playSymbolAnimationSfx(tileId);
}

}  // namespace ReelSounds
