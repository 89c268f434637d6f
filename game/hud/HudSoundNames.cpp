#include "game/hud/HudSoundNames.h"

#if __has_include("game/sound/SoundEngine.h")
#include "game/sound/SoundEngine.h"
#define HUD_HAS_SOUND_SET 1
#endif

HudSoundNames currentHudSoundNames(const SoundEngine* sounds) {
    HudSoundNames names;
#ifdef HUD_HAS_SOUND_SET
    if (sounds) {
        // A level's bank may have emptied nothing: an empty name keeps the game's own.
        auto take = [](std::string& target, const std::string& name) {
            if (!name.empty()) {
                target = name;
            }
        };
        take(names.spin, sounds->getSpinSfx());
        take(names.spinAuto, sounds->getSpinAutoSfx());
        take(names.increaseBet, sounds->getIncreaseBetSfx());
        take(names.decreaseBet, sounds->getDecreaseBetSfx());
    }
#else
    (void)sounds;  // the sound set is not part of this build yet: the game's own names
#endif
    return names;
}
