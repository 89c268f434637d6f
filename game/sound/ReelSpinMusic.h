#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "game/levels/LevelAssetsData.h"
#include "game/sound/Sound.h"

namespace engine {
class Scheduler;
}

// The playlist that plays while the reels spin. A stop request lets it play on for the
// residual time, so back-to-back spins never interrupt it; then it pauses (continue: the next
// spin resumes the same track) or stops (restart: the next spin starts the next track). A
// track that ends while the reels still spin is followed by the next one.
//
// Created once and kept for the process; `scheduler` times the residual and must outlive it.
// Tracks are resolved by `resolve` (a sound name to its file, empty when there is none).
class ReelSpinMusic : public Sound {
public:
    enum eContinuation { CONTINUE = 0, RESTART = 1 };
    enum eSequence { IN_ORDER = 0, RANDOM = 1 };
    static constexpr const char* DEFAULT_TRACK = "reelspin2";

    using Resolver = std::function<std::string(const std::string& name)>;

    static engine::RefPtr<ReelSpinMusic> create(ISoundDelegate* delegate,
                                                eContinuation continuation, eSequence sequence,
                                                int residualMs, engine::Scheduler& scheduler,
                                                Resolver resolve,
                                                engine::IAudioEngine* audio = nullptr);

    // A level's settings; names outside "CONTINUE"/"continue", "RESTART"/"restart",
    // "IN_ORDER"/"in_order", "RANDOM"/"random" change nothing, and -1 keeps the residual.
    void setData(const SoundsBank::sSpinMusicData& data);
    // Appends the track when its file exists.
    bool addTrack(const std::string& name);
    // Adds each; when none at all could be added, the default track.
    void addTracks(const std::vector<std::string>& names);
    // Stops the current track without starting another and forgets every track.
    void clear();
    // The index of the track made current, or -1 when there are none.
    int selectNextTrack();
    int playNextTrack(float volume, bool loop);

    int play(float volume, bool loop) override;
    // Schedules the pause or stop after the residual time (at once when it is below 1 ms).
    bool stop(bool flag) override;
    void onPauseSelector(float dt);

    int getResidual() const { return m_residual; }
    void setResidual(int residualMs) { m_residual = residualMs; }
    eContinuation getContinuation() const { return m_continuation; }
    eSequence getSequence() const { return m_sequence; }
    const std::vector<std::string>& getTracks() const { return m_tracks; }
    int getCurrentTrack() const { return m_currentTrack; }
    bool isStopping() const { return m_isStopping; }
    void setRandomSeed(unsigned seed) { m_random.seed(seed); }

protected:
    ReelSpinMusic(ISoundDelegate* delegate, eContinuation continuation, eSequence sequence,
                  int residualMs, engine::Scheduler& scheduler, Resolver resolve,
                  engine::IAudioEngine* audio);
    ~ReelSpinMusic() override;

    void _onStop() override;

private:
    void cancelScheduledStop();

    int m_residual;
    eContinuation m_continuation;
    eSequence m_sequence;
    std::vector<std::string> m_tracks;  // resolved file names
    std::vector<int> m_remaining;       // indices not yet played in this cycle
    int m_currentTrack = -1;
    bool m_isStopping = false;
    bool m_stopScheduled = false;
    float m_lastVolume = 1.0f;
    bool m_lastLoop = false;
    engine::Scheduler& m_scheduler;
    Resolver m_resolve;
    std::mt19937 m_random{std::random_device{}()};
};
