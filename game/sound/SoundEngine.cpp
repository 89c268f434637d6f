/*
 * Keeps the sound names for the current level and game mode, and starts and stops the reel-spin
 * music. A mode event reaches onGameModeChanged, which picks one of the level's banks and hands it
 * to applySounds to layer over the names already held. Playback goes through SoundsHandler, by
 * name for effects and as one long-lived object for the spin music. That object must exist before
 * loadDefaults runs, because loadDefaults refills its playlist.
 */
#include "game/sound/SoundEngine.h"

#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/sound/SoundsHandler.h"

SoundEngine::SoundEngine(const LevelAssetsManager& levelAssetsManager,
                         const PlayerProgressManager& playerProgress, SoundsHandler& sounds,
                         engine::Scheduler& scheduler, engine::EventDispatcher& events,
                         engine::IAudioEngine* audio)
    : m_homeMusic("homescreen-music"),
      m_increaseBetSfx("fx-increase-bet"),
      m_decreaseBetSfx("fx-decrease-bet"),
      m_rubyCollectSfx("fx-ruby-tile-collect"),
      m_levelAssetsManager(levelAssetsManager),
      m_playerProgress(playerProgress),
      m_sounds(sounds),
      m_events(events) {
    // The delegate passed here is provisional: SoundsHandler::_playSound puts itself in its place
    // when it plays a sound that is not yet on its list.
    m_spinMusic = ReelSpinMusic::create(
        this, ReelSpinMusic::CONTINUE, ReelSpinMusic::IN_ORDER, SPIN_MUSIC_RESIDUAL_MS, scheduler,
        [&sounds](const std::string& name) { return sounds.getSfxFilename(name); }, audio);
    loadDefaults();
    m_modeListener = m_events.addCustomEventListener(
        events::GAME_MODE_CHANGED_EVENT,
        [this](engine::EventCustom& event) {
            if (const auto* mode = static_cast<const GameMode*>(event.getUserData())) {
                onGameModeChanged(*mode);
            }
        },
        1);
}

SoundEngine::~SoundEngine() {
    // The listener goes first because its callback captures this object.
    m_events.removeEventListener(m_modeListener);
    m_sounds.stopMusic(m_spinMusic.get());
    // stopMusic may only schedule the end after the residual time; clear ends the track now.
    m_spinMusic->clear();
    m_spinMusic->setDelegate(nullptr);
}

void SoundEngine::loadDefaults() {
    m_lineWinSfx = "fx-win2";
    m_spinSfx = "fx-spin";
    m_spinAutoSfx = "fx-spin-auto";
    m_reelStopSfx = "reel-stop";
    m_specialReelStopSfx = "scatter1";
    m_symbolAnimationSfx = {{ANY_ID, "fx-expanding-wild"}};
    m_symbolExpansionSfx = {{ANY_ID, "fx-expanding-wild"}};
    m_expandingSingleSfx = "fx-expanding-single";
    // Forgets the id only; a tension sound that is still playing is not stopped here.
    m_tensionSfxId = -1;
    m_tensionStartSfx = "fx-tension-sequence-start";
    m_tensionFinishSfx = "fx-tension-sequence-finish";
    m_triggerSfx = {{ANY_ID, "fx-congratulation"}};
    m_spinMusic->clear();
    m_spinMusic->addTrack(ReelSpinMusic::DEFAULT_TRACK);
}

void SoundEngine::applySounds(const SoundsBank& bank) {
    setAudioSource(m_lineWinSfx, bank.lineWins, true);
    setAudioSource(m_spinSfx, bank.spinButtonPressed, true);
    setAudioSource(m_reelStopSfx, bank.reelStop, true);
    setAudioSource(m_specialReelStopSfx, bank.specialReelStop, true);
    setAudioSource(m_spinAutoSfx, bank.spinButtonAuto, true);
    // insert keeps existing keys. Over the default {-1: "fx-expanding-wild"}, a bank of {-1: "a",
    // 5: "b"} adds only 5, so id 5 plays "b" and id 7 still plays the default.
    m_symbolAnimationSfx.insert(bank.symbolAnimationSounds.begin(),
                                bank.symbolAnimationSounds.end());
    m_symbolExpansionSfx.insert(bank.symbolExpansionSounds.begin(),
                                bank.symbolExpansionSounds.end());
    m_triggerSfx.insert(bank.triggers.begin(), bank.triggers.end());
    if (!bank.spinMusic.tracks.empty()) {
        m_spinMusic->setData(bank.spinMusic);
    }
}

// A non-default mode with its own bank is layered over whatever the previous mode left. Without
// one, the names are rebuilt from the defaults plus the level's Default bank. If the level has
// neither, a non-default mode changes nothing.
void SoundEngine::onGameModeChanged(GameMode mode) {
    const LevelAssetsData& level =
        m_levelAssetsManager.getLevelAssetsData(m_playerProgress.getCurrentLevel());
    if (mode == GameMode::Default) {
        loadDefaults();
    }
    const auto own = level.soundBanks.find(mode);
    const auto fallback = level.soundBanks.find(GameMode::Default);
    if (own != level.soundBanks.end()) {
        applySounds(own->second);
    } else if (fallback != level.soundBanks.end()) {
        loadDefaults();
        applySounds(fallback->second);
    }
}

int SoundEngine::playFromMap(const std::map<int, std::string>& sounds, int id) {
    auto found = sounds.find(id);
    if (found == sounds.end()) {
        found = sounds.find(ANY_ID);
    }
    // An empty name stored for an id silences that id; it does not fall back to ANY_ID.
    if (found == sounds.end() || found->second.empty()) {
        return -1;
    }
    return m_sounds.playSfx(found->second, false);
}

int SoundEngine::playSymbolAnimationSfx(int tileId) {
    return playFromMap(m_symbolAnimationSfx, tileId);
}

int SoundEngine::playSymbolExpansionSfx(int tileId) {
    return playFromMap(m_symbolExpansionSfx, tileId);
}

int SoundEngine::playTriggerSfx(int id) {
    return playFromMap(m_triggerSfx, id);
}

void SoundEngine::playSpinMusic() {
    // Not looped: Sound::onFinished restarts a looping sound's own file and skips _onStop.
    m_sounds.playMusic(m_spinMusic.get(), false);
}

void SoundEngine::stopSpinMusic(bool immediately) {
    // The residual is swapped only around this one stop request, so later requests get the
    // configured time again.
    const int residual = m_spinMusic->getResidual();
    if (immediately) {
        m_spinMusic->setResidual(0);
    }
    m_sounds.stopMusic(m_spinMusic.get());
    m_spinMusic->setResidual(residual);
}

bool SoundEngine::setAudioSource(std::string& target, const std::string& name, bool checkFile) {
    if (name.empty() || (checkFile && m_sounds.getSfxFilename(name).empty())) {
        return false;
    }
    // The name is stored as given, not the resolved file, so it is resolved again when played.
    target = name;
    return true;
}

std::vector<std::string> SoundEngine::listSfxs() const {
    std::vector<std::string> names = {m_lineWinSfx, m_spinSfx, m_spinAutoSfx, m_reelStopSfx,
                                      m_specialReelStopSfx};
    for (const auto* map : {&m_symbolAnimationSfx, &m_symbolExpansionSfx, &m_triggerSfx}) {
        for (const auto& [id, name] : *map) {
            names.push_back(name);
        }
    }
    // Tracks are already resolved file names, unlike the entries above. Duplicates are kept.
    for (const auto& track : m_spinMusic->getTracks()) {
        names.push_back(track);
    }
    return names;
}
