#pragma once

#include <memory>

#include "game/levels/LevelAssetsManager.h"

#if __has_include("game/sound/SoundEngine.h")
#include "game/sound/SoundEngine.h"
#define REELS_TEST_HAVE_SOUND_ENGINE 1
#else
class SoundEngine;
#define REELS_TEST_HAVE_SOUND_ENGINE 0
#endif

namespace reels_test {

// The game's sound set for the reels under test. Before the sound set is part of the build
// the reels read default names only and never touch it, so a placeholder stands in.
class ReelsSound {
public:
    ReelsSound(LevelAssetsManager& /*assets*/, int /*level*/) {}
    SoundEngine& engine() { return *reinterpret_cast<SoundEngine*>(&m_placeholder); }

private:
    alignas(16) unsigned char m_placeholder[64] = {};
};

}  // namespace reels_test
