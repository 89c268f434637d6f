#pragma once

#include <functional>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "game/sound/ISoundDelegate.h"

// One playing sound over the engine's audio player: its file, the engine's instance id while it
// plays, its volume and loop flag, and the nested pause level in force.
class Sound : public engine::Ref {
public:
    enum State { STOPPED = 0, PLAYING = 1, PAUSED = 2 };
    using StateCallback = std::function<void(Sound* sound, int state)>;

    // `audio` null means the process-wide player, looked up at each use.
    static engine::RefPtr<Sound> create(const std::string& source, ISoundDelegate* delegate,
                                        engine::IAudioEngine* audio = nullptr);

    // Starts the file; the engine's id, or -1 when it could not start (nothing else changes).
    virtual int play(float volume, bool loop);
    // False when not playing (or paused); `uncache` drops the file from the engine's cache.
    virtual bool stop(bool uncache);
    // False when not playing; the pause level kept is the highest asked for.
    virtual bool pause(int level);
    // Only a resume at or above the pause level in force restarts the sound.
    virtual bool resume(int level);

    void setVolume(float volume);
    float getVolume() const { return m_volume; }

    const std::string& getSource() const { return m_source; }
    void setSource(const std::string& source) { m_source = source; }
    int getAudioId() const { return m_audioId; }
    int getState() const { return m_state; }
    int getPauseLevel() const { return m_pauseLevel; }
    bool isLooping() const { return m_loop; }
    bool isUncachedWhenFinished() const { return m_uncacheWhenFinished; }
    void setUncacheWhenFinished(bool uncache) { m_uncacheWhenFinished = uncache; }
    ISoundDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(ISoundDelegate* delegate) { m_delegate = delegate; }
    // Which of the player's channels the sound goes to (music or effects).
    engine::AudioChannel getChannel() const { return m_channel; }
    void setChannel(engine::AudioChannel channel) { m_channel = channel; }

    void setOnStop(StateCallback callback) { m_onStopCallback = std::move(callback); }
    void setOnPause(StateCallback callback) { m_onPauseCallback = std::move(callback); }
    void setOnResume(StateCallback callback) { m_onResumeCallback = std::move(callback); }
    void setOnStart(StateCallback callback) { m_onStartCallback = std::move(callback); }

protected:
    Sound(std::string source, ISoundDelegate* delegate, engine::IAudioEngine* audio);
    ~Sound() override;

    virtual void _onStart();
    virtual void _onStop();
    virtual void _onPause();
    virtual void _onResume();

    engine::IAudioEngine& audio() const;
    // The engine reports that the instance reached its end.
    void onFinished(int audioId);

private:
    std::string m_source;
    int m_audioId = engine::INVALID_AUDIO_ID;
    float m_volume = 1.0f;
    ISoundDelegate* m_delegate = nullptr;
    bool m_loop = false;
    bool m_uncacheWhenFinished = false;
    int m_state = STOPPED;
    int m_pauseLevel = 0;
    engine::AudioChannel m_channel = engine::AudioChannel::Effect;
    engine::IAudioEngine* m_audio = nullptr;
    StateCallback m_onStopCallback;
    StateCallback m_onPauseCallback;
    StateCallback m_onResumeCallback;
    StateCallback m_onStartCallback;
};
