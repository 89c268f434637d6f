#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

using AudioId = int;
constexpr AudioId INVALID_AUDIO_ID = -1;

enum class AudioChannel { Effect, Music };
// An instance that was stopped or has finished is forgotten and reads as Invalid.
enum class AudioState { Invalid, Playing, Paused };

using AudioFinishCallback = std::function<void(AudioId id, const std::string& filePath)>;
using AudioPreloadCallback = std::function<void(bool success)>;

// The engine's audio player: effects and music played from files (found through the search
// paths), each playing instance with an id. Everything, callbacks included, happens on the
// main thread; finished instances are reported from advance(), which the frame loop calls.
class IAudioEngine {
public:
    virtual ~IAudioEngine() = default;

    // Starts a file; INVALID_AUDIO_ID when it cannot be found or read.
    virtual AudioId play(const std::string& file, AudioChannel channel, bool loop,
                         float volume) = 0;
    AudioId playEffect(const std::string& file, bool loop = false, float volume = 1.0f) {
        return play(file, AudioChannel::Effect, loop, volume);
    }
    AudioId playMusic(const std::string& file, bool loop = true, float volume = 1.0f) {
        return play(file, AudioChannel::Music, loop, volume);
    }

    // Stopping forgets the instance without calling its finish callback.
    virtual bool stop(AudioId id) = 0;
    virtual void stopAll() = 0;
    virtual bool pause(AudioId id) = 0;  // false for an unknown instance
    virtual void pauseAll() = 0;
    virtual bool resume(AudioId id) = 0;  // false unless the instance is paused
    virtual void resumeAll() = 0;

    // Instance volume, 0 to 1 (clamped); what is heard is it times its channel's volume.
    virtual bool setVolume(AudioId id, float volume) = 0;
    virtual float getVolume(AudioId id) const = 0;  // -1 for an unknown instance
    virtual void setChannelVolume(AudioChannel channel, float volume) = 0;
    virtual float getChannelVolume(AudioChannel channel) const = 0;

    virtual AudioState getState(AudioId id) const = 0;
    // Seconds; -1 when unknown (an unknown instance, or a file whose length cannot be read).
    virtual float getDuration(AudioId id) const = 0;
    virtual float getCurrentTime(AudioId id) const = 0;

    // Called once when a non-looping instance reaches its end by itself.
    virtual bool setFinishCallback(AudioId id, AudioFinishCallback callback) = 0;

    // Loads a file into the cache ahead of playing; `done` runs with the result before this
    // returns.
    virtual void preload(const std::string& file, AudioPreloadCallback done = nullptr) = 0;
    virtual void uncache(const std::string& file) = 0;
    virtual void uncacheAll() = 0;
    virtual bool isCached(const std::string& file) const = 0;

    // Moves the player's clock on by `seconds` (the frame time).
    virtual void advance(float seconds) = 0;
};

// The process-wide player: the silent one until a backend with sound output is set.
class AudioEngine {
public:
    static IAudioEngine& getInstance();
    static void setInstance(std::unique_ptr<IAudioEngine> engine);
};

}  // namespace engine
