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

    // A test or tool may set a name directly (the level banks do it through applySounds).
    void setTriggerSfx(int id, const std::string& name) { m_triggerSfx[id] = name; }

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

    ReelSpinMusic& getSpinMusic() { return *m_spinMusic; }

    // The names the screens play; a name whose file is missing plays nothing.
    const std::string& getLineWinSfx() const { return m_lineWinSfx; }
    const std::string& getSpinSfx() const { return m_spinSfx; }
    const std::string& getSpinAutoSfx() const { return m_spinAutoSfx; }
    const std::string& getReelStopSfx() const { return m_reelStopSfx; }
    const std::string& getSpecialReelStopSfx() const { return m_specialReelStopSfx; }
    const std::map<int, std::string>& getSymbolAnimationSfx() const { return m_symbolAnimationSfx; }
    const std::map<int, std::string>& getSymbolExpansionSfx() const { return m_symbolExpansionSfx; }
    const std::string& getExpandingSingleSfx() const { return m_expandingSingleSfx; }
    const std::string& getTensionStartSfx() const { return m_tensionStartSfx; }
    const std::string& getTensionFinishSfx() const { return m_tensionFinishSfx; }
    const std::map<int, std::string>& getTriggerSfx() const { return m_triggerSfx; }
    const std::string& getHomeMusic() const { return m_homeMusic; }
    const std::string& getIncreaseBetSfx() const { return m_increaseBetSfx; }
    const std::string& getDecreaseBetSfx() const { return m_decreaseBetSfx; }
    const std::string& getRubyCollectSfx() const { return m_rubyCollectSfx; }
    // The id of the playing tension start sound, kept for the grid to stop it; -1 for none.
    int getTensionSfxId() const { return m_tensionSfxId; }
    void setTensionSfxId(int id) { m_tensionSfxId = id; }

private:
    int playFromMap(const std::map<int, std::string>& sounds, int id);

    std::string m_lineWinSfx;
    std::string m_spinSfx;
    std::string m_spinAutoSfx;
    std::string m_reelStopSfx;
    std::string m_specialReelStopSfx;
    std::map<int, std::string> m_symbolAnimationSfx;
    std::map<int, std::string> m_symbolExpansionSfx;
    std::string m_expandingSingleSfx;
    int m_tensionSfxId = -1;
    std::string m_tensionStartSfx;
    std::string m_tensionFinishSfx;
    std::map<int, std::string> m_triggerSfx;
    engine::RefPtr<ReelSpinMusic> m_spinMusic;
    std::string m_homeMusic;
    std::string m_increaseBetSfx;
    std::string m_decreaseBetSfx;
    std::string m_rubyCollectSfx;

    const LevelAssetsManager& m_levelAssetsManager;
    const PlayerProgressManager& m_playerProgress;
    SoundsHandler& m_sounds;
    engine::EventDispatcher& m_events;
    engine::ListenerId m_modeListener = 0;
};
