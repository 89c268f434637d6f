#include "game/hud/HudSoundNames.h"

HudSoundNames currentHudSoundNames(const SoundEngine* /*sounds*/) {
    // The sound set does not hand out its names yet; the defaults are the game's own sounds.
    return HudSoundNames{};
}
