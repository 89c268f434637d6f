/*
 * Plays sound files on SDL2_mixer channels and tracks each playing one as an instance under its
 * own id. Playing resolves the name to a full path, takes the decoded chunk from the cache or
 * decodes it, picks a free mixer channel, records the owner, then starts it. When a channel ends,
 * the mixer's hook reads the owner and posts a task to the main-thread queue, where the instance
 * is removed and its finish callback runs. The instance map and cache belong to the main thread;
 * the hook reads the atomic owner table.
 */
#include "engine/audio/sdl2/MixerAudioEngine.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/files/FileUtils.h"
#include "engine/threading/MainThreadQueue.h"

namespace engine {

namespace {

// The mixer's finish hook is a plain function, so the open instance is global. It is set and
// cleared on the main thread while the hook is not installed.
std::atomic<MixerAudioEngine*> s_openEngine{nullptr};

// NaN is caught first because std::clamp would hand it back unchanged, and rounding it to a mixer
// volume has no defined result. Infinities clamp to 0 or 1.
float clampVolume(float volume) {
    if (std::isnan(volume)) {
        return 0.0f;
    }
    return std::clamp(volume, 0.0f, 1.0f);
}

constexpr int INITIAL_MIXER_CHANNELS = 16;

}  // namespace

// Opens SDL audio, then the mixer, then installs the end hook; a failure undoes the steps already
// taken. Once the engine object exists, its destructor owns that cleanup.
std::unique_ptr<MixerAudioEngine> MixerAudioEngine::create(MainThreadQueue& mainThread,
                                                           const FileUtils* files,
                                                           std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) {
            *error = message;
        }
        return nullptr;
    };
    if (s_openEngine.load()) {
        return fail("audio: the mixer is already open");
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail(std::string("audio: SDL audio cannot start: ") + SDL_GetError());
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        // The text is copied before SDL shuts down, since later SDL calls may replace the stored
        // error.
        std::string message = std::string("audio: no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(message);
    }
    // The mixer marks a paused channel with the tick count, so a pause at tick 0 (right after
    // SDL starts) would be lost.
    while (SDL_GetTicks() == 0) {
        SDL_Delay(1);
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<MixerAudioEngine> engine(new MixerAudioEngine(mainThread, files));
    Uint16 format = 0;
    // The device may open with another rate or channel count than requested, and chunkSeconds()
    // needs the real values.
    Mix_QuerySpec(&engine->m_frequency, &format, &engine->m_outputChannels);
    // 16-bit samples give 16 / 8 = 2 bytes; the floor of 1 covers a format left at 0.
    engine->m_bytesPerSample = std::max(1, SDL_AUDIO_BITSIZE(format) / 8);
    engine->m_allocatedChannels = Mix_AllocateChannels(INITIAL_MIXER_CHANNELS);
    // The instance is published before the hook is installed, so the hook finds it from its first
    // call.
    s_openEngine.store(engine.get());
    Mix_ChannelFinished(&MixerAudioEngine::onMixerChannelFinished);
    return engine;
}

MixerAudioEngine::MixerAudioEngine(MainThreadQueue& mainThread, const FileUtils* files)
    : m_mainThread(mainThread), m_files(files) {
    // Ids start at 0, so a zeroed slot could pass for one owned by the first instance; each slot
    // needs the explicit no-owner value.
    for (auto& owner : m_channelOwner) {
        owner.store(INVALID_AUDIO_ID);
    }
}

// Ends all playback without running finish callbacks. End reports still in the queue find the
// alive flag false or gone and do nothing.
MixerAudioEngine::~MixerAudioEngine() {
    *m_alive = false;
    // Unhooking takes the mixer's lock, so no end report runs past this line.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    // Chunks are freed while the mixer is still open, and after the halt, so no channel is reading
    // them.
    m_instances.clear();
    m_cache.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_openEngine.store(nullptr);
}

// May run on the audio thread, so it reads only the owner slot and leaves the instance map to the
// main thread. The id travels with the report, because the channel may belong to another instance
// by the time the queue is drained.
void MixerAudioEngine::onMixerChannelFinished(int mixerChannel) {
    MixerAudioEngine* engine = s_openEngine.load();
    if (!engine || mixerChannel < 0 || mixerChannel >= MAX_MIXER_CHANNELS) {
        return;
    }
    AudioId id = engine->m_channelOwner[static_cast<std::size_t>(mixerChannel)].load();
    if (id == INVALID_AUDIO_ID) {
        return;  // a stop asked for on the main thread; already forgotten there
    }
    // The raw engine pointer in the task is used only after this flag proves that the engine still
    // exists.
    std::weak_ptr<bool> alive = engine->m_alive;
    engine->m_mainThread.post([engine, alive, mixerChannel, id] {
        auto flag = alive.lock();
        if (flag && *flag) {
            engine->finishChannel(mixerChannel, id);
        }
    });
}

// Main-thread half of an end report. A report whose instance was stopped in the meantime no longer
// matches an entry and is ignored.
void MixerAudioEngine::finishChannel(int mixerChannel, AudioId id) {
    auto it = m_instances.find(id);
    if (it == m_instances.end() || it->second.mixerChannel != mixerChannel) {
        return;
    }
    m_channelOwner[static_cast<std::size_t>(mixerChannel)].store(INVALID_AUDIO_ID);
    // The instance leaves the map and its channel is released before the callback runs, so the
    // callback may play, stop or query sounds freely. To it, the ended id is already unknown.
    Instance instance = std::move(it->second);
    m_instances.erase(it);
    if (instance.onFinish) {
        instance.onFinish(id, instance.file);
    }
}

const FileUtils& MixerAudioEngine::files() const {
    return m_files ? *m_files : FileUtils::getInstance();
}

// Returns the shared chunk, or null when the file is missing or cannot be decoded. Keying by full
// path lets different names for one file share a chunk. Failures are not cached, so a later call
// tries again.
std::shared_ptr<Mix_Chunk> MixerAudioEngine::load(const std::string& file, std::string& fullPath) {
    fullPath = files().fullPathForFilename(file);
    if (fullPath.empty()) {
        SDL_Log("audio: %s: no such file in the search paths", file.c_str());
        return nullptr;
    }
    if (auto it = m_cache.find(fullPath); it != m_cache.end()) {
        return it->second;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) {
        SDL_Log("audio: %s: cannot be decoded: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    // The chunk is freed when the cache and the last instance using it have both let go.
    std::shared_ptr<Mix_Chunk> shared(chunk, [](Mix_Chunk* c) { Mix_FreeChunk(c); });
    m_cache.emplace(fullPath, shared);
    return shared;
}

// Turns the decoded size into play time, or -1 if the output format is unusable. At 44100 Hz, 2
// channels and 2 bytes, a second takes 176400 bytes, so a 352800-byte chunk lasts 2 seconds.
double MixerAudioEngine::chunkSeconds(const Mix_Chunk& chunk) const {
    const double bytesPerSecond =
        static_cast<double>(m_frequency) * m_outputChannels * m_bytesPerSample;
    return bytesPerSecond > 0 ? chunk.alen / bytesPerSecond : -1.0;
}

// Finds an idle channel, or grows the pool by doubling: 16, 32 and so on up to 256. Returns -1
// when the pool is full or cannot grow.
int MixerAudioEngine::freeMixerChannel() {
    for (int channel = 0; channel < m_allocatedChannels; ++channel) {
        // Both tests matter: a channel that has gone silent stays owned until its end report is
        // handled, and reusing it earlier would mix up two instances.
        if (m_channelOwner[static_cast<std::size_t>(channel)].load() == INVALID_AUDIO_ID &&
            !Mix_Playing(channel)) {
            return channel;
        }
    }
    if (m_allocatedChannels >= MAX_MIXER_CHANNELS) {
        return -1;
    }
    int first = m_allocatedChannels;
    m_allocatedChannels =
        Mix_AllocateChannels(std::min(MAX_MIXER_CHANNELS, m_allocatedChannels * 2));
    // The old count is the index of the first new channel: growing from 16 to 32 yields channel
    // 16.
    return first < m_allocatedChannels ? first : -1;
}

// Multiplies the instance's volume by its category's and scales to the mixer's range: 0.5 * 0.5 *
// 128 gives 32.
void MixerAudioEngine::applyVolume(const Instance& instance) const {
    const float heard = instance.volume * getChannelVolume(instance.channel);
    Mix_Volume(instance.mixerChannel, static_cast<int>(std::lround(heard * MIX_MAX_VOLUME)));
}

AudioId MixerAudioEngine::play(const std::string& file, AudioChannel channel, bool loop,
                               float volume) {
    std::string fullPath;
    std::shared_ptr<Mix_Chunk> chunk = load(file, fullPath);
    if (!chunk) {
        return INVALID_AUDIO_ID;
    }
    int mixerChannel = freeMixerChannel();
    if (mixerChannel < 0) {
        SDL_Log("audio: %s: every mixer channel is busy", fullPath.c_str());
        return INVALID_AUDIO_ID;
    }
    AudioId id = m_nextId;
    // Wraps to 0 at the type's maximum rather than overflowing.
    m_nextId = m_nextId == std::numeric_limits<AudioId>::max() ? 0 : m_nextId + 1;
    Instance instance;
    instance.file = fullPath;
    instance.chunk = chunk;
    instance.channel = channel;
    instance.mixerChannel = mixerChannel;
    instance.loop = loop;
    instance.volume = clampVolume(volume);
    instance.duration = chunkSeconds(*chunk);
    // Set before the start because a mixer channel keeps the volume of its previous sound.
    applyVolume(instance);
    // The owner is known before the channel starts, so even an instant end is attributed.
    m_channelOwner[static_cast<std::size_t>(mixerChannel)].store(id);
    // A loop count of -1 repeats until halted; 0 plays once.
    if (Mix_PlayChannel(mixerChannel, chunk.get(), loop ? -1 : 0) < 0) {
        m_channelOwner[static_cast<std::size_t>(mixerChannel)].store(INVALID_AUDIO_ID);
        SDL_Log("audio: %s: cannot play: %s", fullPath.c_str(), Mix_GetError());
        return INVALID_AUDIO_ID;
    }
    // An end report already posted cannot overtake this line, since it runs on the main thread
    // too.
    m_instances[id] = std::move(instance);
    return id;
}

bool MixerAudioEngine::stop(AudioId id) {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) {
        return false;
    }
    const int mixerChannel = it->second.mixerChannel;
    // Cleared first: the halt reports the end, and a stop has no finish callback.
    m_channelOwner[static_cast<std::size_t>(mixerChannel)].store(INVALID_AUDIO_ID);
    Mix_HaltChannel(mixerChannel);
    // Erased after the halt, as this may drop the last reference to the chunk.
    m_instances.erase(it);
    return true;
}

void MixerAudioEngine::stopAll() {
    // The ids are copied first because stop() erases from the map being walked.
    std::vector<AudioId> ids;
    for (const auto& [id, instance] : m_instances) {
        ids.push_back(id);
    }
    for (AudioId id : ids) {
        stop(id);
    }
}

// Pausing a paused instance again succeeds, while resume() returns false for one that is not
// paused.
bool MixerAudioEngine::pause(AudioId id) {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) {
        return false;
    }
    Mix_Pause(it->second.mixerChannel);
    it->second.paused = true;
    return true;
}

void MixerAudioEngine::pauseAll() {
    for (auto& [id, instance] : m_instances) {
        Mix_Pause(instance.mixerChannel);
        instance.paused = true;
    }
}

bool MixerAudioEngine::resume(AudioId id) {
    auto it = m_instances.find(id);
    if (it == m_instances.end() || !it->second.paused) {
        return false;
    }
    Mix_Resume(it->second.mixerChannel);
    it->second.paused = false;
    return true;
}

// Also resumes instances that were paused one by one through pause().
void MixerAudioEngine::resumeAll() {
    for (auto& [id, instance] : m_instances) {
        if (instance.paused) {
            Mix_Resume(instance.mixerChannel);
            instance.paused = false;
        }
    }
}

bool MixerAudioEngine::setVolume(AudioId id, float volume) {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) {
        return false;
    }
    it->second.volume = clampVolume(volume);
    applyVolume(it->second);
    return true;
}

// Gives the instance's own clamped volume, without the category's factor; getMixerVolume() shows
// the combined result.
float MixerAudioEngine::getVolume(AudioId id) const {
    auto it = m_instances.find(id);
    return it == m_instances.end() ? -1.0f : it->second.volume;
}

int MixerAudioEngine::getMixerVolume(AudioId id) const {
    auto it = m_instances.find(id);
    return it == m_instances.end() ? -1 : Mix_Volume(it->second.mixerChannel, -1);
}

void MixerAudioEngine::setChannelVolume(AudioChannel channel, float volume) {
    (channel == AudioChannel::Music ? m_musicVolume : m_effectsVolume) = clampVolume(volume);
    // Instances already playing in this category are rescaled at once; their own volumes stay as
    // set.
    for (const auto& [id, instance] : m_instances) {
        if (instance.channel == channel) {
            applyVolume(instance);
        }
    }
}

float MixerAudioEngine::getChannelVolume(AudioChannel channel) const {
    return channel == AudioChannel::Music ? m_musicVolume : m_effectsVolume;
}

// An instance that has gone silent still counts as Playing until its end report is drained.
AudioState MixerAudioEngine::getState(AudioId id) const {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) {
        return AudioState::Invalid;
    }
    return it->second.paused ? AudioState::Paused : AudioState::Playing;
}

// -1 stands for an unknown id as well as for a length that could not be worked out.
float MixerAudioEngine::getDuration(AudioId id) const {
    auto it = m_instances.find(id);
    return it == m_instances.end() ? -1.0f : static_cast<float>(it->second.duration);
}

float MixerAudioEngine::getCurrentTime(AudioId id) const {
    auto it = m_instances.find(id);
    return it == m_instances.end() ? -1.0f : static_cast<float>(it->second.position);
}

// Replaces any earlier callback. It fails once the end has been handled, and stop() discards the
// callback unused.
bool MixerAudioEngine::setFinishCallback(AudioId id, AudioFinishCallback callback) {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) {
        return false;
    }
    it->second.onFinish = std::move(callback);
    return true;
}

// Decodes on the calling thread, so `done` runs before this returns.
void MixerAudioEngine::preload(const std::string& file, AudioPreloadCallback done) {
    std::string fullPath;
    bool ok = load(file, fullPath) != nullptr;
    if (done) {
        done(ok);
    }
}

void MixerAudioEngine::uncache(const std::string& file) {
    // A playing instance keeps its chunk until it ends.
    std::string fullPath = files().fullPathForFilename(file);
    // A name that no longer resolves is tried as the key itself, so a full path still removes the
    // entry of a deleted file.
    m_cache.erase(fullPath.empty() ? file : fullPath);
}

void MixerAudioEngine::uncacheAll() {
    m_cache.clear();
}

bool MixerAudioEngine::isCached(const std::string& file) const {
    std::string fullPath = files().fullPathForFilename(file);
    return m_cache.count(fullPath.empty() ? file : fullPath) > 0;
}

void MixerAudioEngine::advance(float seconds) {
    // The mixer keeps its own time; this only keeps the reported position.
    const double step = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0;
    for (auto& [id, instance] : m_instances) {
        if (instance.paused) {
            continue;
        }
        instance.position += step;
        if (instance.duration > 0.0) {
            // With a duration of 3, a loop at 2.9 advanced by 0.3 wraps to 0.2, while a single
            // play stops at 3. Without a known duration the position just keeps growing.
            instance.position = instance.loop ? std::fmod(instance.position, instance.duration)
                                              : std::min(instance.position, instance.duration);
        }
    }
}

}  // namespace engine
