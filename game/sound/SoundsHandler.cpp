/*
 * Plays, stops, pauses and preloads effects and music by name or by Sound object. A name is first
 * resolved to a file the platform can play, then wrapped in a Sound that joins the effect or music
 * list while it is active. The sound reports its end through onSoundFinished, which takes it off
 * the list, so loops that may trigger that callback walk a copy. The lists are also how volume
 * changes, pauses and stops reach sounds already playing. Both volumes are read from storage at
 * construction and written back on each change.
 */
#include "game/sound/SoundsHandler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "engine/files/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/economy/UserDefaultsDataStorageManager.h"

// Each row holds the effect extensions, then the music extensions. Order matters:
// _getAudioFilename takes the first one whose file exists, so on "default" an .ogg wins over a
// .wav of the same name.
const std::map<std::string, sAudioFormat> SoundsHandler::s_PlatformsAudioFormats = {
    {"ios", {{".aiff"}, {".aiff"}}},
    {"android", {{".ogg"}, {".ogg"}}},
    {"windows_phone", {{".ogg"}, {".ogg"}}},
    // Desktops play what the content generator writes (WAV) and compressed OGG alike.
    {"default", {{".ogg", ".wav"}, {".ogg", ".wav"}}},
};

SoundsHandler* SoundsHandler::s_instance = nullptr;

namespace {

// NaN would pass through std::clamp unchanged, so non-finite input is replaced by full volume
// first. For example 1.7 gives 1.0, -0.2 gives 0.0 and NaN gives 1.0.
float clampVolume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

SoundsHandler& SoundsHandler::getInstance() {
    if (!s_instance) {
        auto storage =
            std::make_shared<UserDefaultsDataStorageManager>(engine::KeyValueStore::getInstance());
        // The null player makes audio() look up the process-wide engine at each use.
        s_instance = new SoundsHandler(nullptr, engine::FileUtils::getInstance(), storage);
    }
    return *s_instance;
}

void SoundsHandler::destroyInstance() {
    delete s_instance;
    // Clearing the pointer lets a later getInstance build a fresh handler, which reads its volumes
    // from storage again.
    s_instance = nullptr;
}

void SoundsHandler::initialize() {
    getInstance().addResourceSearchPathAndPreload();
}

SoundsHandler::SoundsHandler(engine::IAudioEngine* audio, engine::FileUtils& files,
                             std::shared_ptr<IDataStorageManager> storage,
                             const std::string& platform)
    : m_audio(audio), m_files(files), m_storage(std::move(storage)) {
    // _readVolume uses m_storage, so the storage must already be set by the initializer list.
    m_soundVolume = _readVolume(SOUND_VOLUME_KEY);
    m_musicVolume = _readVolume(MUSIC_VOLUME_KEY);
    auto row = s_PlatformsAudioFormats.find(platform);
    if (row == s_PlatformsAudioFormats.end()) {
        row = s_PlatformsAudioFormats.find("default");
    }
    m_audioFormat = row->second;
}

engine::IAudioEngine& SoundsHandler::audio() const {
    return m_audio ? *m_audio : engine::AudioEngine::getInstance();
}

SoundsHandler::~SoundsHandler() {
    // The sounds' finish actions hold references; stopping the player lets them go.
    audio().stopAll();
    m_sfxSounds.clear();
    m_musicSounds.clear();
}

float SoundsHandler::_readVolume(const char* key) const {
    if (!m_storage) {
        return 1.0f;
    }
    std::string text = m_storage->getStringForKey(key, "");
    if (text.empty()) {
        return 1.0f;
    }
    float value = 1.0f;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: "0.5x" parses to 0.5 but leaves a character over, so it
    // is rejected and full volume is used. A valid number outside the range, such as "1.5", is
    // clamped instead.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        std::cerr << "SoundsHandler: stored volume " << key << " = \"" << text
                  << "\" is not a number; using 1.0\n";
        return 1.0f;
    }
    return clampVolume(value);
}

// Writes both volumes even when only one changed. Without a storage the volumes last only as long
// as this object.
void SoundsHandler::backupSettings() {
    if (!m_storage) {
        return;
    }
    char text[32];
    // Volumes are within 0 to 1, so the text is short and fits the buffer: 0.35 becomes
    // "0.350000".
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(m_soundVolume));
    m_storage->saveStringForKey(SOUND_VOLUME_KEY, text);
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(m_musicVolume));
    m_storage->saveStringForKey(MUSIC_VOLUME_KEY, text);
    m_storage->storeNow();
}

void SoundsHandler::addResourceSearchPathAndPreload() {
    // The folder must be searchable before the preload below resolves its names.
    m_files.addSearchPath(RESOURCES_FOLDER);
    preloadSfxs({BUTTON_CLICK_SFX, POPUP_SFX});
}

// Returns an empty string when no file matches, which callers treat as "nothing to play". The
// extension in a name is only a hint: on "default", "x.mp3" is cut to "x" and tried as "x.ogg",
// then "x.wav".
std::string SoundsHandler::_getAudioFilename(const std::string& name,
                                             const std::vector<std::string>& extensions) const {
    const std::string extension = engine::FileUtils::getFileExtension(name);
    if (!extension.empty() &&
        std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
        // A name that already has a playable extension is returned without checking that the file
        // exists.
        return name;
    }
    std::string base = name;
    if (!extension.empty()) {
        if (auto at = name.find(extension); at != std::string::npos) {
            base = name.substr(0, at);
        }
    }
    for (const std::string& candidate : extensions) {
        if (m_files.isFileExist(base + candidate)) {
            return base + candidate;
        }
    }
    return {};
}

std::string SoundsHandler::getSfxFilename(const std::string& name) const {
    return _getAudioFilename(name, m_audioFormat.sfxExtensions);
}

std::string SoundsHandler::getMusicFilename(const std::string& name) const {
    return _getAudioFilename(name, m_audioFormat.musicExtensions);
}

int SoundsHandler::_playSound(Sound* sound, SoundList& list, engine::AudioChannel channel,
                              bool loop, float volume) {
    if (!sound) {
        return engine::INVALID_AUDIO_ID;
    }
    // Keeps the sound alive through play, whose callbacks could drop the caller's last reference.
    engine::RefPtr<Sound> hold(sound);
    // Must precede play, which reads the channel when it starts the instance.
    sound->setChannel(channel);
    // A listed sound is only played again; a second entry would outlive the single removal in
    // onSoundFinished.
    if (std::find(list.begin(), list.end(), sound) != list.end()) {
        return sound->play(volume, loop);
    }
    // Set before play so that the sound's callbacks come here from the start.
    sound->setDelegate(this);
    int id = sound->play(volume, loop);
    // A sound that failed to start never reports an end, so listing it would leave a stale entry.
    if (id != engine::INVALID_AUDIO_ID) {
        list.push_back(hold);
    }
    return id;
}

int SoundsHandler::_playNamed(const std::string& name, SoundList& list,
                              engine::AudioChannel channel,
                              const std::vector<std::string>& extensions, bool loop, float volume) {
    std::string file = _getAudioFilename(name, extensions);
    if (file.empty()) {
        return engine::INVALID_AUDIO_ID;
    }
    // Each call makes a new Sound, so the same name can overlap itself. The list entry and the
    // finish action keep it alive after this reference goes.
    engine::RefPtr<Sound> sound = Sound::create(file, this, m_audio);
    return _playSound(sound.get(), list, channel, loop, volume);
}

int SoundsHandler::playSfx(const std::string& name, bool loop) {
    // An effect at or below the threshold is not started at all, so raising the volume later does
    // not bring it back. Music has no such test: it starts even at volume 0 and becomes audible
    // once setMusicVolume raises it.
    if (m_soundVolume <= SFX_VOLUME_THRESHOLD) {
        return engine::INVALID_AUDIO_ID;
    }
    return _playNamed(name, m_sfxSounds, engine::AudioChannel::Effect, m_audioFormat.sfxExtensions,
                      loop, m_soundVolume);
}

int SoundsHandler::playMusic(const std::string& name, bool loop) {
    return _playNamed(name, m_musicSounds, engine::AudioChannel::Music,
                      m_audioFormat.musicExtensions, loop, m_musicVolume);
}

int SoundsHandler::playSfx(Sound* sound, bool loop) {
    if (m_soundVolume <= SFX_VOLUME_THRESHOLD) {
        return engine::INVALID_AUDIO_ID;
    }
    return _playSound(sound, m_sfxSounds, engine::AudioChannel::Effect, loop, m_soundVolume);
}

int SoundsHandler::playMusic(Sound* sound, bool loop) {
    return _playSound(sound, m_musicSounds, engine::AudioChannel::Music, loop, m_musicVolume);
}

// Shared by the stop methods. `match` is tested when each sound's turn comes, so it sees changes
// made by the stops before it. The copy also holds references, which keeps every sound valid until
// the loop ends.
void SoundsHandler::_stopWhere(SoundList& list, const std::function<bool(const Sound&)>& match,
                               bool uncache) {
    // Stopping removes the sound from the list (through onSoundFinished); work on a copy.
    const SoundList copy = list;
    for (const auto& sound : copy) {
        if (match(*sound)) {
            sound->stop(uncache);
            // A sound whose instance the engine already forgot cannot report its end.
            auto it = std::find(list.begin(), list.end(), sound);
            // The state test keeps a sound whose stop is deferred, such as ReelSpinMusic during
            // its residual time, on the list so that volume changes and pauses still reach it.
            if (it != list.end() && sound->getState() == Sound::STOPPED) {
                list.erase(it);
            }
        }
    }
}

void SoundsHandler::stopSfx(const std::string& name, bool uncache) {
    // Sounds carry the resolved file as their source, so the name is resolved the same way before
    // comparing. Every listed effect playing that file is stopped.
    const std::string file = getSfxFilename(name);
    if (file.empty()) {
        return;
    }
    _stopWhere(
        m_sfxSounds, [&](const Sound& s) { return s.getSource() == file; }, uncache);
}

void SoundsHandler::stopSfx(int audioId, bool uncache) {
    // A sound without an instance also holds the invalid id, so letting it through would match
    // such sounds.
    if (audioId == engine::INVALID_AUDIO_ID) {
        return;
    }
    _stopWhere(
        m_sfxSounds, [&](const Sound& s) { return s.getAudioId() == audioId; }, uncache);
}

// Compares addresses only, so a null pointer or a sound that is not on the list matches nothing.
void SoundsHandler::stopSfx(Sound* sound, bool uncache) {
    _stopWhere(
        m_sfxSounds, [&](const Sound& s) { return &s == sound; }, uncache);
}

void SoundsHandler::stopMusic(const std::string& name, bool uncache) {
    const std::string file = getMusicFilename(name);
    if (file.empty()) {
        return;
    }
    _stopWhere(
        m_musicSounds, [&](const Sound& s) { return s.getSource() == file; }, uncache);
}

void SoundsHandler::stopMusic(int audioId, bool uncache) {
    if (audioId == engine::INVALID_AUDIO_ID) {
        return;
    }
    _stopWhere(
        m_musicSounds, [&](const Sound& s) { return s.getAudioId() == audioId; }, uncache);
}

void SoundsHandler::stopMusic(Sound* sound, bool uncache) {
    _stopWhere(
        m_musicSounds, [&](const Sound& s) { return &s == sound; }, uncache);
}

void SoundsHandler::stopAllSfxs(bool uncache) {
    _stopWhere(
        m_sfxSounds, [](const Sound&) { return true; }, uncache);
}

void SoundsHandler::stopAllMusics(bool uncache) {
    _stopWhere(
        m_musicSounds, [](const Sound&) { return true; }, uncache);
}

// Goes through each sound's own stop rather than the player's stopAll, so states and callbacks
// stay in step. Files stay cached.
void SoundsHandler::stopAll() {
    stopAllMusics(false);
    stopAllSfxs(false);
}

// Each sound keeps the highest level asked for: after pauseAll(2) and pauseAll(1), resumeAll(1)
// changes nothing and resumeAll(2) restarts it. Sounds started after the call are not affected.
void SoundsHandler::pauseAll(int level) {
    for (const SoundList* list : {&m_sfxSounds, &m_musicSounds}) {
        // The pause callbacks run inside this loop and may change the list, so a copy is walked.
        const SoundList copy = *list;
        for (const auto& sound : copy) {
            sound->pause(level);
        }
    }
}

void SoundsHandler::resumeAll(int level) {
    for (const SoundList* list : {&m_sfxSounds, &m_musicSounds}) {
        const SoundList copy = *list;
        for (const auto& sound : copy) {
            sound->resume(level);
        }
    }
}

void SoundsHandler::setSoundVolume(float volume) {
    m_soundVolume = clampVolume(volume);
    // Sound::setVolume runs no callbacks, so the list can be walked directly.
    for (const auto& sound : m_sfxSounds) {
        sound->setVolume(m_soundVolume);
    }
    backupSettings();
}

void SoundsHandler::setMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    // Paused music is still listed, so it takes the new volume too.
    for (const auto& sound : m_musicSounds) {
        sound->setVolume(m_musicVolume);
    }
    backupSettings();
}

// `done` is called with the requested name and false when no file matches, otherwise with the
// resolved file name and the player's result. It may be empty.
void SoundsHandler::_preload(const std::vector<std::string>& names,
                             const std::vector<std::string>& extensions,
                             const PreloadCallback& done) {
    for (const std::string& name : names) {
        const std::string file = _getAudioFilename(name, extensions);
        if (file.empty()) {
            if (done) {
                done(name, false);
            }
            continue;
        }
        audio().preload(file, [&done, &file](bool success) {
            if (done) {
                done(file, success);
            }
        });
    }
}

void SoundsHandler::preloadSfxs(const std::vector<std::string>& names, PreloadCallback done) {
    _preload(names, m_audioFormat.sfxExtensions, done);
}

void SoundsHandler::preloadMusics(const std::vector<std::string>& names, PreloadCallback done) {
    _preload(names, m_audioFormat.musicExtensions, done);
}

// A file in use is not dropped from the cache at once. Each listed sound playing it is flagged,
// and Sound::onFinished does the uncaching when an unlooped instance reaches its end.
void SoundsHandler::_uncache(const std::vector<std::string>& names, const SoundList& list,
                             const std::vector<std::string>& extensions) {
    for (const std::string& name : names) {
        const std::string file = _getAudioFilename(name, extensions);
        if (file.empty()) {
            continue;
        }
        bool playing = false;
        for (const auto& sound : list) {
            if (sound->getSource() == file) {
                sound->setUncacheWhenFinished(true);
                playing = true;
            }
        }
        if (!playing) {
            audio().uncache(file);
        }
    }
}

void SoundsHandler::uncacheSfxs(const std::vector<std::string>& names) {
    _uncache(names, m_sfxSounds, m_audioFormat.sfxExtensions);
}

void SoundsHandler::uncacheMusics(const std::vector<std::string>& names) {
    _uncache(names, m_musicSounds, m_audioFormat.musicExtensions);
}

// Called from Sound::_onStop, which holds its own reference, so erasing the list's reference here
// cannot destroy the sound in the middle of its callback. A sound on neither list is ignored.
void SoundsHandler::onSoundFinished(Sound* sound) {
    for (SoundList* list : {&m_sfxSounds, &m_musicSounds}) {
        auto it = std::find(list->begin(), list->end(), sound);
        if (it != list->end()) {
            list->erase(it);
            return;
        }
    }
}
