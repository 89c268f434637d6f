/*
 * Keeps the process's one audio player in a function-local static, created as a silent one on
 * first use if none was set.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/SilentAudioEngine.h"

namespace engine {

namespace {
std::unique_ptr<IAudioEngine>& processAudioEngine() {
    static std::unique_ptr<IAudioEngine> engine;
    return engine;
}
}  // namespace

IAudioEngine& AudioEngine::getInstance() {
    auto& engine = processAudioEngine();
    if (!engine) {
        engine = std::make_unique<SilentAudioEngine>();
    }
    return *engine;
}

// Destroys the previous player, so references obtained from getInstance() must not be kept across
// this call.
void AudioEngine::setInstance(std::unique_ptr<IAudioEngine> engine) {
    processAudioEngine() = std::move(engine);
}

}  // namespace engine
