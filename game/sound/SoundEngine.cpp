#include "game/sound/SoundEngine.h"

#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/sound/SoundsHandler.h"

SoundEngine::SoundEngine(const LevelAssetsManager& levelAssetsManager,
                         const PlayerProgressManager& playerProgress, SoundsHandler& sounds,
                         engine::Scheduler& scheduler, engine::EventDispatcher& events,
                         engine::IAudioEngine* audio)
    : homeMusic("homescreen-music"),
      increaseBetSfx("fx-increase-bet"),
      decreaseBetSfx("fx-decrease-bet"),
      rubyCollectSfx("fx-ruby-tile-collect"),
      m_levelAssetsManager(levelAssetsManager),
      m_playerProgress(playerProgress),
      m_sounds(sounds),
      m_events(events) {
    spinMusic = ReelSpinMusic::create(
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
    m_events.removeEventListener(m_modeListener);
    m_sounds.stopMusic(spinMusic.get());
    spinMusic->clear();
    spinMusic->setDelegate(nullptr);
}

void SoundEngine::loadDefaults() {
    lineWinSfx = "fx-win2";
    spinSfx = "fx-spin";
    spinAutoSfx = "fx-spin-auto";
    reelStopSfx = "reel-stop";
    specialReelStopSfx = "scatter1";
    symbolAnimationSfx = {{ANY_ID, "fx-expanding-wild"}};
    symbolExpansionSfx = {{ANY_ID, "fx-expanding-wild"}};
    expandingSingleSfx = "fx-expanding-single";
    tensionSfxId = -1;
    tensionStartSfx = "fx-tension-sequence-start";
    tensionFinishSfx = "fx-tension-sequence-finish";
    triggerSfx = {{ANY_ID, "fx-congratulation"}};
    spinMusic->clear();
    spinMusic->addTrack(ReelSpinMusic::DEFAULT_TRACK);
}

void SoundEngine::applySounds(const SoundsBank& bank) {
    setAudioSource(lineWinSfx, bank.lineWins, true);
    setAudioSource(spinSfx, bank.spinButtonPressed, true);
    setAudioSource(reelStopSfx, bank.reelStop, true);
    setAudioSource(specialReelStopSfx, bank.specialReelStop, true);
    setAudioSource(spinAutoSfx, bank.spinButtonAuto, true);
    symbolAnimationSfx.insert(bank.symbolAnimationSounds.begin(), bank.symbolAnimationSounds.end());
    symbolExpansionSfx.insert(bank.symbolExpansionSounds.begin(), bank.symbolExpansionSounds.end());
    triggerSfx.insert(bank.triggers.begin(), bank.triggers.end());
    if (!bank.spinMusic.tracks.empty()) {
        spinMusic->setData(bank.spinMusic);
    }
}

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
    if (found == sounds.end() || found->second.empty()) {
        return -1;
    }
    return m_sounds.playSfx(found->second, false);
}

int SoundEngine::playSymbolAnimationSfx(int tileId) {
    return playFromMap(symbolAnimationSfx, tileId);
}

int SoundEngine::playSymbolExpansionSfx(int tileId) {
    return playFromMap(symbolExpansionSfx, tileId);
}

int SoundEngine::playTriggerSfx(int id) {
    return playFromMap(triggerSfx, id);
}

void SoundEngine::playSpinMusic() {
    m_sounds.playMusic(spinMusic.get(), false);
}

void SoundEngine::stopSpinMusic(bool immediately) {
    const int residual = spinMusic->getResidual();
    if (immediately) {
        spinMusic->setResidual(0);
    }
    m_sounds.stopMusic(spinMusic.get());
    spinMusic->setResidual(residual);
}

bool SoundEngine::setAudioSource(std::string& target, const std::string& name, bool checkFile) {
    if (name.empty() || (checkFile && m_sounds.getSfxFilename(name).empty())) {
        return false;
    }
    target = name;
    return true;
}

std::vector<std::string> SoundEngine::listSfxs() const {
    std::vector<std::string> names = {lineWinSfx, spinSfx, spinAutoSfx, reelStopSfx,
                                      specialReelStopSfx};
    for (const auto* map : {&symbolAnimationSfx, &symbolExpansionSfx, &triggerSfx}) {
        for (const auto& [id, name] : *map) {
            names.push_back(name);
        }
    }
    for (const auto& track : spinMusic->getTracks()) {
        names.push_back(track);
    }
    return names;
}
