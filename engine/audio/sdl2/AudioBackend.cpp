/*
 * Chooses the audio player from an environment variable and builds it, ending with the silent
 * player when the mixer cannot be created.
 */
#include "engine/audio/sdl2/AudioBackend.h"

#include <cstdlib>
#include <iostream>

#include "engine/audio/SilentAudioEngine.h"
#include "engine/audio/sdl2/MixerAudioEngine.h"

namespace engine {

AudioBackend chooseAudioBackend() {
    const char* value = std::getenv(AUDIO_BACKEND_ENV);
    if (!value) {
        return AudioBackend::Mixer;
    }
    const std::string name = value;
    if (name == "silent") {
        return AudioBackend::Silent;
    }
    // An empty value counts as unset and gives no warning.
    if (name != "mixer" && !name.empty()) {
        std::cerr << "audio: " << AUDIO_BACKEND_ENV << "=\"" << name
                  << "\" is not a backend (silent, mixer); using mixer\n";
    }
    return AudioBackend::Mixer;
}

std::unique_ptr<IAudioEngine> createAudioEngine(AudioBackend backend, MainThreadQueue& mainThread,
                                                const FileUtils* files) {
    if (backend == AudioBackend::Mixer) {
        std::string error;
        // A null result leads on to the silent player below, after `error` is logged; only the
        // mixer is given the main-thread queue.
        if (auto mixer = MixerAudioEngine::create(mainThread, files, &error)) {
            return mixer;
        }
        std::cerr << error << "; playing silently\n";
    }
    return std::make_unique<SilentAudioEngine>(files);
}

}  // namespace engine
