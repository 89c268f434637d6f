/*
 * Imitates a player by bookkeeping alone. play() resolves the file, takes its length from the
 * cache or the file's header, and stores an instance under a new id; the other calls look that id
 * up and change or report its state. Time passes only in advance(), which moves positions on,
 * removes the instances that reached their end and then calls their callbacks. Nothing here locks,
 * so all calls belong on one thread.
 */
#include "engine/audio/SilentAudioEngine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "engine/audio/WavInfo.h"
#include "engine/files/FileUtils.h"

namespace engine {

namespace {

// NaN is caught first because std::clamp() would hand it back unchanged. Otherwise 1.5 becomes 1
// and -0.2 becomes 0.
float clampVolume(float volume) {
    if (std::isnan(volume)) {
        return 0.0f;
    }
    return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace

// The pointer is not owned: a FileUtils passed here has to outlive the player.
SilentAudioEngine::SilentAudioEngine(const FileUtils* files) : m_files(files) {}

const FileUtils& SilentAudioEngine::files() const {
    return m_files ? *m_files : FileUtils::getInstance();
}

// Returns the cached clip, reading the file on first use, or null when it cannot be found or
// opened. The pointer leads into m_cache and is good only until that entry is erased.
const SilentAudioEngine::Clip* SilentAudioEngine::load(const std::string& file,
                                                       std::string& fullPath) {
    fullPath = files().fullPathForFilename(file);
    if (fullPath.empty()) {
        return nullptr;
    }
    if (auto it = m_cache.find(fullPath); it != m_cache.end()) {
        return &it->second;
    }
    std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
    if (!in) {
        return nullptr;
    }
    // The stream was opened at its end, so the position is the file size. It is passed on with the
    // header, since the samples may reach far beyond the part that is read.
    auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(0);
    // The header chunks come first; 64 KiB covers any metadata before the samples.
    std::string header(std::min<std::size_t>(size, 64 * 1024), '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<std::size_t>(in.gcount()));
    Clip clip;
    // A file without a readable length is cached all the same, with -1, so it still plays and
    // counts as loaded.
    clip.duration = wavDurationSeconds(header, size).value_or(-1.0);
    return &m_cache.emplace(fullPath, clip).first->second;
}

AudioId SilentAudioEngine::play(const std::string& file, AudioChannel channel, bool loop,
                                float volume) {
    std::string fullPath;
    const Clip* clip = load(file, fullPath);
    if (!clip) {
        return INVALID_AUDIO_ID;
    }
    Instance instance;
    instance.file = fullPath;
    instance.channel = channel;
    instance.loop = loop;
    instance.volume = clampVolume(volume);
    // Copied, so uncaching the file does not disturb an instance that is playing.
    instance.duration = clip->duration;
    AudioId id = m_nextId;
    // After the largest id the count starts again at 0, which avoids overflow and never gives out
    // INVALID_AUDIO_ID.
    m_nextId = m_nextId == std::numeric_limits<AudioId>::max() ? 0 : m_nextId + 1;
    m_instances[id] = std::move(instance);
    return id;
}

bool SilentAudioEngine::stop(AudioId id) {
    return m_instances.erase(id) > 0;
}

void SilentAudioEngine::stopAll() {
    m_instances.clear();
}

bool SilentAudioEngine::pause(AudioId id) {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) {
        return false;
    }
    // Pausing a paused instance succeeds too, whereas resume() fails on one that is already
    // playing.
    it->second.paused = true;
    return true;
}

void SilentAudioEngine::pauseAll() {
    for (auto& [id, instance] : m_instances) {
        instance.paused = true;
    }
}

bool SilentAudioEngine::resume(AudioId id) {
    auto it = m_instances.find(id);
    if (it == m_instances.end() || !it->second.paused) {
        return false;
    }
    it->second.paused = false;
    return true;
}

// Also resumes instances that were paused one by one, as nothing records which call paused them.
void SilentAudioEngine::resumeAll() {
    for (auto& [id, instance] : m_instances) {
        instance.paused = false;
    }
}

bool SilentAudioEngine::setVolume(AudioId id, float volume) {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) {
        return false;
    }
    it->second.volume = clampVolume(volume);
    return true;
}

float SilentAudioEngine::getVolume(AudioId id) const {
    auto it = m_instances.find(id);
    return it == m_instances.end() ? -1.0f : it->second.volume;
}

// Only the channel's value changes; getVolume() goes on returning each instance's own volume.
void SilentAudioEngine::setChannelVolume(AudioChannel channel, float volume) {
    (channel == AudioChannel::Music ? m_musicVolume : m_effectsVolume) = clampVolume(volume);
}

float SilentAudioEngine::getChannelVolume(AudioChannel channel) const {
    return channel == AudioChannel::Music ? m_musicVolume : m_effectsVolume;
}

AudioState SilentAudioEngine::getState(AudioId id) const {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) {
        return AudioState::Invalid;
    }
    return it->second.paused ? AudioState::Paused : AudioState::Playing;
}

float SilentAudioEngine::getDuration(AudioId id) const {
    auto it = m_instances.find(id);
    return it == m_instances.end() ? -1.0f : static_cast<float>(it->second.duration);
}

float SilentAudioEngine::getCurrentTime(AudioId id) const {
    auto it = m_instances.find(id);
    return it == m_instances.end() ? -1.0f : static_cast<float>(it->second.position);
}

// Replaces an earlier callback; an empty one removes it, as advance() tests before calling.
bool SilentAudioEngine::setFinishCallback(AudioId id, AudioFinishCallback callback) {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) {
        return false;
    }
    it->second.onFinish = std::move(callback);
    return true;
}

void SilentAudioEngine::preload(const std::string& file, AudioPreloadCallback done) {
    std::string fullPath;
    bool ok = load(file, fullPath) != nullptr;
    if (done) {
        done(ok);
    }
}

void SilentAudioEngine::uncache(const std::string& file) {
    std::string fullPath = files().fullPathForFilename(file);
    // When the lookup finds nothing, as for a file deleted since, the name is used as given, so a
    // full path still reaches its cache entry.
    m_cache.erase(fullPath.empty() ? file : fullPath);
}

void SilentAudioEngine::uncacheAll() {
    m_cache.clear();
}

bool SilentAudioEngine::isCached(const std::string& file) const {
    std::string fullPath = files().fullPathForFilename(file);
    return m_cache.count(fullPath.empty() ? file : fullPath) > 0;
}

void SilentAudioEngine::advance(float seconds) {
    // Zero, negative, infinite and NaN times count as no time, but the pass still runs: advance(0)
    // ends a clip of unknown length.
    const double step = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0;
    std::vector<std::pair<AudioId, Instance>> finished;
    for (auto it = m_instances.begin(); it != m_instances.end();) {
        Instance& instance = it->second;
        if (instance.paused) {
            ++it;
            continue;
        }
        instance.position += step;
        // A length that cannot be read ends at once (a looping one plays on).
        double length = instance.duration > 0.0 ? instance.duration : 0.0;
        if (instance.loop) {
            if (length > 0.0) {
                // Keeps the remainder, so the loop stays in time over long frames: with a length
                // of 2 s, position 1.5 and a step of 5 give 6.5, which becomes 0.5.
                instance.position = std::fmod(instance.position, length);
            }
            ++it;
        } else if (instance.position >= length) {
            // Moved out before the erase destroys it, since the callback and file name are needed
            // below. A position equal to the length counts as the end.
            finished.emplace_back(it->first, std::move(instance));
            it = m_instances.erase(it);
        } else {
            ++it;
        }
    }
    // Callbacks run after the bookkeeping, so they may play or stop other sounds freely.
    for (auto& [id, instance] : finished) {
        // The id has already been removed, so a callback cannot stop or query the instance it is
        // told about.
        if (instance.onFinish) {
            instance.onFinish(id, instance.file);
        }
    }
}

std::size_t SilentAudioEngine::getInstanceCount(AudioChannel channel) const {
    return static_cast<std::size_t>(
        std::count_if(m_instances.begin(), m_instances.end(),
                      [channel](const auto& entry) { return entry.second.channel == channel; }));
}

// An unknown id gives Effect as well; getState() tells the two cases apart.
AudioChannel SilentAudioEngine::getChannel(AudioId id) const {
    auto it = m_instances.find(id);
    return it == m_instances.end() ? AudioChannel::Effect : it->second.channel;
}

}  // namespace engine
