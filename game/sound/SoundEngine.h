#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "game/levels/LevelAssetsData.h"
#include "game/sound/ISoundDelegate.h"
#include "game/sound/ReelSpinMusic.h"

class LevelAssetsManager;
class PlayerProgressManager;
class SoundsHandler;

namespace engine {
class IAudioEngine;
class Scheduler;
}  // namespace engine

// The names of the sounds the game screens play, swapped for the current level's own sounds
// whenever the game mode changes, and the reel-spin music. The screens read the names and play
// them through SoundsHandler; a name whose file is missing plays nothing.
//
// Owned by the composition root for the life of the process; every reference given must
// outlive it. Main thread only.
class SoundEngine : public ISoundDelegate {
public:
    static constexpr int ANY_ID = -1;  // the entry of the id maps that stands for every other
    static constexpr int SPIN_MUSIC_RESIDUAL_MS = 2000;

    // Listens to "GAME_MODE_CHANGED_EVENT" (payload: pointer to the new GameMode).
    SoundEngine(const LevelAssetsManager& levelAssetsManager,
                const PlayerProgressManager& playerProgress, SoundsHandler& sounds,
                engine::Scheduler& scheduler, engine::EventDispatcher& events,
                engine::IAudioEngine* audio = nullptr);
    ~SoundEngine() override;
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    virtual void onGameModeChanged(GameMode mode);

    // Every name back to the game's own; the spin music to its single default track.
    void loadDefaults();
    // Layers a level's bank over the current names: texts whose file exists replace, map
    // entries are only added, and a bank with tracks replaces the spin music's playlist.
    void applySounds(const SoundsBank& bank);

    // Play, once, the name kept for the id, or the ANY_ID name when the id has none.
    int playSymbolAnimationSfx(int tileId);
    int playSymbolExpansionSfx(int tileId);
    int playTriggerSfx(int id);

    void playSpinMusic();
    // `immediately`: no residual time for this one request (leaving the level).
    void stopSpinMusic(bool immediately);

    // False, leaving `target` as it was, when `name` is empty or (with `checkFile`) has no
    // effect file.
    bool setAudioSource(std::string& target, const std::string& name, bool checkFile);

    void preloadSounds() {}
    void uncacheSounds() {}
    std::vector<std::string> listSfxs() const;
    std::vector<std::string> listMusics() const { return {}; }

    ReelSpinMusic& getSpinMusic() { return *spinMusic; }

    // The names the screens play (public: the reels, the HUD and the grid read and, for the
    // tension sound id, write them).
    std::string lineWinSfx;
    std::string spinSfx;
    std::string spinAutoSfx;
    std::string reelStopSfx;
    std::string specialReelStopSfx;
    std::map<int, std::string> symbolAnimationSfx;
    std::map<int, std::string> symbolExpansionSfx;
    std::string expandingSingleSfx;
    int tensionSfxId = -1;  // the playing tension start sound
    std::string tensionStartSfx;
    std::string tensionFinishSfx;
    std::map<int, std::string> triggerSfx;
    engine::RefPtr<ReelSpinMusic> spinMusic;
    std::string homeMusic;
    std::string increaseBetSfx;
    std::string decreaseBetSfx;
    std::string rubyCollectSfx;

private:
    int playFromMap(const std::map<int, std::string>& sounds, int id);

    const LevelAssetsManager& m_levelAssetsManager;
    const PlayerProgressManager& m_playerProgress;
    SoundsHandler& m_sounds;
    engine::EventDispatcher& m_events;
    engine::ListenerId m_modeListener = 0;
};
