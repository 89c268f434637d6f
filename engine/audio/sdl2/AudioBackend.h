#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"

namespace engine {

class FileUtils;
class MainThreadQueue;

enum class AudioBackend { Silent, Mixer };

// Environment variable that forces a backend: "silent" or "mixer".
constexpr const char* AUDIO_BACKEND_ENV = "SLOTS_AUDIO";

// The backend to use: SLOTS_AUDIO when set to a known name, else the mixer.
AudioBackend chooseAudioBackend();

// Makes the chosen player; the mixer falls back to the silent one (with a log line naming the
// reason) when no audio device can be opened, so the game always runs.
std::unique_ptr<IAudioEngine> createAudioEngine(AudioBackend backend, MainThreadQueue& mainThread,
                                                const FileUtils* files = nullptr);

}  // namespace engine
