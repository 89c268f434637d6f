#pragma once

#include <string>

#include "engine/scene/Director.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/sound/SoundEngine.h"
#include "game/sound/SoundsHandler.h"

namespace reels_test {

// The game's sound set over a fresh player with the packaged settings, on the silent player.
class ReelsSound {
public:
    ReelsSound(const LevelAssetsManager& assets, engine::Director& director)
        : m_settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json"),
          m_player(m_settings, nullptr, false, &director.getEventDispatcher()),
          m_engine(assets, m_player, SoundsHandler::getInstance(), director.getScheduler(),
                   director.getEventDispatcher()) {}
    SoundEngine& engine() { return m_engine; }

private:
    GameSettingsManager m_settings;
    PlayerProgressManager m_player;
    SoundEngine m_engine;
};

}  // namespace reels_test
