#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "game/economy/IDataStorageManager.h"
#include "game/sound/ISoundDelegate.h"
#include "game/sound/Sound.h"

namespace engine {
class FileUtils;
}

// File extensions tried, in order, when a sound name is turned into a file.
struct sAudioFormat {
    std::vector<std::string> sfxExtensions;
    std::vector<std::string> musicExtensions;
};

// Every sound of the game goes through here: logical names become files, the player's effect
// and music volumes (kept between runs) are applied, pauses nest by level, and each sound is
// released when it ends. Main thread only.
class SoundsHandler : public ISoundDelegate {
public:
    static constexpr const char* SOUND_VOLUME_KEY = "game_sound_volume_key";
    static constexpr const char* MUSIC_VOLUME_KEY = "game_music_volume_key";
    static constexpr const char* RESOURCES_FOLDER = "ModuleSoundsResources";
    static constexpr const char* BUTTON_CLICK_SFX = "btn-click";
    static constexpr const char* POPUP_SFX = "fx-popup";
    // Effects at or below this volume are not started at all.
    static constexpr float SFX_VOLUME_THRESHOLD = 0.01f;
    // This build runs on desktops, which have no row of their own and take "default".
    static constexpr const char* DEVICE_PLATFORM = "linux";

    static const std::map<std::string, sAudioFormat> s_PlatformsAudioFormats;

    using PreloadCallback = std::function<void(const std::string& file, bool success)>;

    // The process-wide service over the process-wide player, files and key/value store.
    static SoundsHandler& getInstance();
    static void destroyInstance();
    // Adds the module's resource folder to the search paths and preloads the common effects.
    static void initialize();

    // `audio` and `files` must outlive the service. A null `audio` means the process-wide
    // player, looked up at each use, so a backend set later takes over.
    SoundsHandler(engine::IAudioEngine* audio, engine::FileUtils& files,
                  std::shared_ptr<IDataStorageManager> storage,
                  const std::string& platform = DEVICE_PLATFORM);
    ~SoundsHandler() override;
    SoundsHandler(const SoundsHandler&) = delete;
    SoundsHandler& operator=(const SoundsHandler&) = delete;

    void addResourceSearchPathAndPreload();

    int playSfx(const std::string& name, bool loop = false);
    int playMusic(const std::string& name, bool loop = true);
    int playSfx(Sound* sound, bool loop = false);
    int playMusic(Sound* sound, bool loop = true);

    void stopSfx(const std::string& name, bool uncache = false);
    void stopSfx(int audioId, bool uncache = false);
    void stopSfx(Sound* sound, bool uncache = false);
    void stopMusic(const std::string& name, bool uncache = false);
    void stopMusic(int audioId, bool uncache = false);
    void stopMusic(Sound* sound, bool uncache = false);
    void stopAllSfxs(bool uncache = false);
    void stopAllMusics(bool uncache = false);
    void stopAll();

    void pauseAll(int level = 0);
    void resumeAll(int level = 0);

    void setSoundVolume(float volume);
    void setMusicVolume(float volume);
    float getSoundVolume() const { return m_soundVolume; }
    float getMusicVolume() const { return m_musicVolume; }

    const std::vector<std::string>& getSfxAudioFormats() const {
        return m_audioFormat.sfxExtensions;
    }
    const std::vector<std::string>& getMusicAudioFormats() const {
        return m_audioFormat.musicExtensions;
    }
    // The file a name plays; empty when none exists.
    std::string getSfxFilename(const std::string& name) const;
    std::string getMusicFilename(const std::string& name) const;

    void preloadSfxs(const std::vector<std::string>& names, PreloadCallback done = nullptr);
    void preloadMusics(const std::vector<std::string>& names, PreloadCallback done = nullptr);
    void uncacheSfxs(const std::vector<std::string>& names);
    void uncacheMusics(const std::vector<std::string>& names);

    int playButtonClickSfx() { return playSfx(BUTTON_CLICK_SFX, false); }

    // Sounds currently playing or paused.
    const std::vector<engine::RefPtr<Sound>>& getSfxSounds() const { return m_sfxSounds; }
    const std::vector<engine::RefPtr<Sound>>& getMusicSounds() const { return m_musicSounds; }

    void onSoundFinished(Sound* sound) override;

private:
    using SoundList = std::vector<engine::RefPtr<Sound>>;

    std::string _getAudioFilename(const std::string& name,
                                  const std::vector<std::string>& extensions) const;
    int _playSound(Sound* sound, SoundList& list, engine::AudioChannel channel, bool loop,
                   float volume);
    int _playNamed(const std::string& name, SoundList& list, engine::AudioChannel channel,
                   const std::vector<std::string>& extensions, bool loop, float volume);
    void _stopWhere(SoundList& list, const std::function<bool(const Sound&)>& match, bool uncache);
    void _preload(const std::vector<std::string>& names, const std::vector<std::string>& extensions,
                  const PreloadCallback& done);
    void _uncache(const std::vector<std::string>& names, const SoundList& list,
                  const std::vector<std::string>& extensions);
    float _readVolume(const char* key) const;
    void backupSettings();

    // Created on first use and destroyed only by destroyInstance(): never by the exit handlers,
    // since its destructor talks to the player, which may already be gone by then.
    static SoundsHandler* s_instance;

    engine::IAudioEngine& audio() const;

    engine::IAudioEngine* m_audio;
    engine::FileUtils& m_files;
    SoundList m_sfxSounds;
    SoundList m_musicSounds;
    std::shared_ptr<IDataStorageManager> m_storage;
    float m_soundVolume = 1.0f;
    float m_musicVolume = 1.0f;
    sAudioFormat m_audioFormat;
};
