#include "game/reels/ReelSounds.h"

#include "game/sound/SoundsHandler.h"

#if __has_include("game/sound/SoundEngine.h")
#define REELS_HAVE_SOUND_ENGINE 1
#include "game/sound/SoundEngine.h"
#else
#define REELS_HAVE_SOUND_ENGINE 0
#endif

namespace {
const std::string REEL_STOP = "reel-stop";
const std::string SPECIAL_REEL_STOP = "scatter1";
const std::string EXPANDING_SINGLE = "fx-expanding-single";
const std::string TENSION_START = "fx-tension-sequence-start";
const std::string TENSION_FINISH = "fx-tension-sequence-finish";
const std::string EXPANDING_WILD = "fx-expanding-wild";
int s_tensionSoundId = -1;
}  // namespace

namespace ReelSounds {

const std::string& reelStop(const SoundEngine& /*sounds*/) {
    return REEL_STOP;
}

const std::string& specialReelStop(const SoundEngine& /*sounds*/) {
    return SPECIAL_REEL_STOP;
}

const std::string& expandingSingle(const SoundEngine& /*sounds*/) {
    return EXPANDING_SINGLE;
}

const std::string& tensionStart(const SoundEngine& /*sounds*/) {
    return TENSION_START;
}

const std::string& tensionFinish(const SoundEngine& /*sounds*/) {
    return TENSION_FINISH;
}

int tensionSoundId(const SoundEngine& /*sounds*/) {
    return s_tensionSoundId;
}

void setTensionSoundId(SoundEngine& /*sounds*/, int id) {
    s_tensionSoundId = id;
}

void playSymbolExpansion(SoundEngine& /*sounds*/, int /*tileId*/) {
    SoundsHandler::getInstance().playSfx(EXPANDING_WILD, false);
}

void playSymbolAnimation(SoundEngine& /*sounds*/, int /*tileId*/) {
    SoundsHandler::getInstance().playSfx(EXPANDING_WILD, false);
}

}  // namespace ReelSounds
