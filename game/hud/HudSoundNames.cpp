/*
 * Starts from the struct's built-in defaults and overlays the four names the sound engine gives,
 * so the caller gets a usable set by value even for a null engine.
 */
#include "game/hud/HudSoundNames.h"

#include "game/sound/SoundEngine.h"

HudSoundNames currentHudSoundNames(const SoundEngine* sounds) {
    HudSoundNames names;
    if (!sounds) {
        return names;
    }
    // An empty name keeps the game's own.
    auto take = [](std::string& target, const std::string& name) {
        if (!name.empty()) {
            target = name;
        }
    };
    take(names.spin, sounds->getSpinSfx());
    take(names.spinAuto, sounds->getSpinAutoSfx());
    take(names.increaseBet, sounds->getIncreaseBetSfx());
    take(names.decreaseBet, sounds->getDecreaseBetSfx());
    return names;
}
