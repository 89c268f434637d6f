#pragma once

#include <map>
#include <string>

#include "engine/audio/AudioEngine.h"

namespace engine {

class FileUtils;

// An audio player that makes no sound, for tests and headless runs, with the bookkeeping of a
// real one: ids, playing and paused states, volumes, the cache, and finish callbacks fired by
// advance() once a clip's length has passed. The length comes from the file's WAV header when
// it has one; other files end at the next advance().
class SilentAudioEngine : public IAudioEngine {
public:
    // Files are found through `files` (the process-wide FileUtils by default).
    explicit SilentAudioEngine(const FileUtils* files = nullptr);

    AudioId play(const std::string& file, AudioChannel channel, bool loop, float volume) override;
    bool stop(AudioId id) override;
    void stopAll() override;
    bool pause(AudioId id) override;
    void pauseAll() override;
    bool resume(AudioId id) override;
    void resumeAll() override;
    bool setVolume(AudioId id, float volume) override;
    float getVolume(AudioId id) const override;
    void setChannelVolume(AudioChannel channel, float volume) override;
    float getChannelVolume(AudioChannel channel) const override;
    AudioState getState(AudioId id) const override;
    float getDuration(AudioId id) const override;
    float getCurrentTime(AudioId id) const override;
    bool setFinishCallback(AudioId id, AudioFinishCallback callback) override;
    void preload(const std::string& file, AudioPreloadCallback done = nullptr) override;
    void uncache(const std::string& file) override;
    void uncacheAll() override;
    bool isCached(const std::string& file) const override;
    void advance(float seconds) override;

    // For tests: instances playing or paused, and of them those on `channel`.
    std::size_t getInstanceCount() const { return m_instances.size(); }
    std::size_t getInstanceCount(AudioChannel channel) const;
    AudioChannel getChannel(AudioId id) const;

private:
    struct Clip {
        double duration = -1.0;  // seconds; -1 when the file has no readable length
    };
    struct Instance {
        std::string file;  // full path
        AudioChannel channel = AudioChannel::Effect;
        bool loop = false;
        float volume = 1.0f;
        bool paused = false;
        double position = 0.0;
        double duration = -1.0;
        AudioFinishCallback onFinish;
    };

    const Clip* load(const std::string& file, std::string& fullPath);
    const FileUtils& files() const;

    const FileUtils* m_files;
    std::map<std::string, Clip> m_cache;  // by full path
    std::map<AudioId, Instance> m_instances;
    AudioId m_nextId = 0;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;
};

}  // namespace engine
