#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;

namespace engine {

class FileUtils;
class MainThreadQueue;

// Sound output through SDL2_mixer. Every instance, music included, plays on a mixer channel
// of its own from a decoded chunk (WAV, OGG and the other formats SDL2_mixer reads), so any
// number of music tracks can overlap and each has its own volume. The mixer reports ends on
// its audio thread; they are posted to the main-thread queue and the finish callbacks run when
// the frame loop drains it. Only one instance may exist at a time (the mixer is global).
class MixerAudioEngine : public IAudioEngine {
public:
    // Opens the audio device; null with `error` filled when there is no usable device or
    // another instance is open. `files` defaults to the process-wide FileUtils.
    static std::unique_ptr<MixerAudioEngine> create(MainThreadQueue& mainThread,
                                                    const FileUtils* files = nullptr,
                                                    std::string* error = nullptr);
    ~MixerAudioEngine() override;
    MixerAudioEngine(const MixerAudioEngine&) = delete;
    MixerAudioEngine& operator=(const MixerAudioEngine&) = delete;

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

    std::size_t getInstanceCount() const { return m_instances.size(); }
    // The mixer's output volume (0..128) of an instance's channel; -1 for an unknown one.
    int getMixerVolume(AudioId id) const;

    // The mixer calls this from its audio thread when a channel stops.
    static void onMixerChannelFinished(int mixerChannel);

private:
    static constexpr int MAX_MIXER_CHANNELS = 256;

    struct Instance {
        std::string file;  // full path
        std::shared_ptr<Mix_Chunk> chunk;
        AudioChannel channel = AudioChannel::Effect;
        int mixerChannel = -1;
        bool loop = false;
        float volume = 1.0f;
        bool paused = false;
        double position = 0.0;
        double duration = -1.0;
        AudioFinishCallback onFinish;
    };

    MixerAudioEngine(MainThreadQueue& mainThread, const FileUtils* files);

    std::shared_ptr<Mix_Chunk> load(const std::string& file, std::string& fullPath);
    const FileUtils& files() const;
    int freeMixerChannel();
    void applyVolume(const Instance& instance) const;
    double chunkSeconds(const Mix_Chunk& chunk) const;
    void finishChannel(int mixerChannel, AudioId id);

    MainThreadQueue& m_mainThread;
    const FileUtils* m_files;
    // Which instance each mixer channel plays, read by the audio thread when it ends.
    std::array<std::atomic<AudioId>, MAX_MIXER_CHANNELS> m_channelOwner;
    int m_allocatedChannels = 0;
    std::map<std::string, std::shared_ptr<Mix_Chunk>> m_cache;  // by full path
    std::map<AudioId, Instance> m_instances;
    AudioId m_nextId = 0;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;
    int m_frequency = 44100;
    int m_outputChannels = 2;
    int m_bytesPerSample = 2;
    // Posted end reports check it, so one drained after destruction does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace engine
