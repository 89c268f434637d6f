/*
 * Tests which sounds and reel music the engine picks and when the music runs, using generated WAV
 * files and a player that makes no noise. Mode changes arrive as dispatched events, after which
 * the tests read the chosen names back. Music tests call play and stop directly and then move the
 * player and the scheduler forward together, so no real time passes. What reached the player is
 * read from the recording subclass, and what still counts as music from the sounds service.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/SilentAudioEngine.h"
#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/threading/MainThreadQueue.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"
#include "game/events/CustomEvents.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"
#include "game/sound/SoundEngine.h"
#include "game/sound/SoundsHandler.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// A silent mono WAV of `seconds`.
void writeWav(const fs::path& file, double seconds) {
    const std::uint32_t rate = 8000;
    // At 8000 frames a second, 0.3 seconds gives 2400 frames of two bytes each, so 4800 bytes of
    // samples.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::string out = "RIFF";
    const auto put32 = [&out](std::uint32_t v) {
        // WAV numbers are little-endian, so the lowest byte goes first whatever the host's own
        // byte order.
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        }
    };
    const auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    // The RIFF size counts all that follows it: 4 bytes for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples. With 2400 frames that is 4836.
    put32(36 + frames * 2);
    out += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    out += "data";
    put32(frames * 2);
    out.append(frames * 2, '\0');
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // function returns.
    std::ofstream(file, std::ios::binary) << out;
}

// The silent player, recording what starts, pauses and resumes.
class RecordingAudioEngine : public engine::SilentAudioEngine {
public:
    using SilentAudioEngine::SilentAudioEngine;
    engine::AudioId play(const std::string& file, engine::AudioChannel channel, bool loop,
                         float volume) override {
        const engine::AudioId id = SilentAudioEngine::play(file, channel, loop, volume);
        // Only sounds that really started are recorded, so a missing file leaves no entry. The
        // stem drops folder and extension, which lets tests compare bare names.
        if (id != engine::INVALID_AUDIO_ID) {
            played.push_back(fs::path(file).stem().string());
        }
        return id;
    }
    bool pause(engine::AudioId id) override {
        // Counts the request even when the base class reports failure.
        ++pauses;
        return SilentAudioEngine::pause(id);
    }
    bool resume(engine::AudioId id) override {
        ++resumes;
        return SilentAudioEngine::resume(id);
    }
    std::vector<std::string> played;
    int pauses = 0;
    int resumes = 0;
};

// Some names here have no file on purpose. "no_such_stop" and "no_such_track" must be passed over
// in favour of what was set before, while the trigger "free_spins_won" is still stored under its
// id. There is no bank for BonusGame, which one test relies on.
const char* kLevelAssets = R"({
  "TileViews": [{"ItemKey": 9}],
  "Sounds": [
    {"Default": {"line_wins": "level_win", "reel_stop": "no_such_stop",
                 "symbol_animation_sounds": [{"id": 9, "sfx": "wild_sparkle"}],
                 "triggers": [{"id": 10, "sfx": "free_spins_won"}]}},
    {"FreeSpin": {"line_wins": "free_win",
                  "symbol_animation_sounds": [{"id": 9, "sfx": "other"},
                                              {"id": 4, "sfx": "four"}],
                  "reel_spin": {"tracks": ["track_a", "track_b"], "continuation": "RESTART"}}},
    {"BonusFreeSpin": {"reel_spin": {"tracks": ["no_such_track"]}}}
  ]
})";

class SoundEngineTest : public testing::Test {
protected:
    void SetUp() override {
        folder = test_files::folderForTest("sound-engine");
        fs::create_directories(folder);
        // Only some of the default effects get a file: "fx-spin" and "scatter1" have none, yet the
        // engine still reports them as its defaults.
        for (const char* name : {"fx-win2", "fx-expanding-wild", "fx-congratulation", "reel-stop",
                                 "level_win", "free_win", "wild_sparkle", "four"}) {
            writeWav(folder / (std::string(name) + ".wav"), 0.3);
        }
        // Ten seconds outlasts the playing time in the tests that use these tracks, so one of them
        // stops only because the engine asked for it, never because it ran out.
        for (const char* name : {"reelspin2", "track_a", "track_b", "track_c"}) {
            writeWav(folder / (std::string(name) + ".wav"), 10.0);
        }
        files.setSearchPaths({folder.string()});
        store = std::make_unique<engine::KeyValueStore>((folder / "UserDefault.json").string());
        storage = std::make_shared<UserDefaultsDataStorageManager>(*store);
        settings = std::make_unique<GameSettingsManager>(
            (fs::path(SLOTS_SOURCE_DIR) / "content/data/GameSettings.json").string());
        progress = std::make_unique<PlayerProgressManager>(*settings, storage, false);
        // Must be the level number given to assets.load below, or the mode events would not find
        // these banks.
        progress->setCurrentLevel(2);
        engine::json::ConfigReport report("LevelAssetsConfig.json");
        // A failed load ends SetUp here with the engine still null; the test body is then skipped,
        // and TearDown copes because resetting an empty pointer does nothing.
        ASSERT_TRUE(assets.load(kLevelAssets, 2, report)) << report.toString();
        sounds = std::make_unique<SoundsHandler>(&audio, files, storage, "default");
        engine =
            std::make_unique<SoundEngine>(assets, *progress, *sounds, scheduler, events, &audio);
    }
    void TearDown() override {
        // The engine was built on a reference to the sounds service, so it has to go first.
        engine.reset();
        sounds.reset();
        fs::remove_all(folder);
    }
    void changeMode(GameMode mode) {
        // The event carries a pointer to this local, so it is valid only during the dispatch.
        // Tests check the outcome right after the call and so rely on listeners having run by
        // then.
        events.dispatchCustomEvent(events::GAME_MODE_CHANGED_EVENT, &mode);
    }
    // Time passes for the player and the scheduler alike.
    void wait(float seconds) {
        // Steps of 0.05 seconds add up with rounding errors; the small margin prevents an extra
        // step, so wait(1.0f) makes 20 steps. Moving in small steps also lets a timer or a track's
        // end take effect close to its due time, with the player advanced before the scheduler
        // reacts.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            audio.advance(0.05f);
            scheduler.update(0.05f);
        }
    }
    // One round: the reels spin for `spinSeconds`, then stop.
    void spin(float spinSeconds = 1.0f) {
        // In a following round this stop can arrive while the residual time of the last one is
        // still running. It must not cut the music, as the CONTINUE test shows by expecting no
        // pause.
        engine->stopSpinMusic(false);
        engine->playSpinMusic();
        wait(spinSeconds);
        // Without the immediate flag the music plays on for the residual time, so a test that
        // wants it ended has to wait longer than that.
        engine->stopSpinMusic(false);
    }
    std::string track(int index) const {
        return fs::path(engine->getSpinMusic().getTracks().at(index)).stem().string();
    }
    // Sets the music directly, without going through a mode's bank, so each test can pick its own
    // tracks and rules.
    void useTracks(const std::vector<std::string>& names, const char* continuation,
                   const char* sequence) {
        SoundsBank::sSpinMusicData data;
        data.tracks = names;
        data.continuation = continuation;
        data.sequence = sequence;
        engine->getSpinMusic().setData(data);
    }

    fs::path folder;
    engine::FileUtils files;
    // Declared after the file utilities whose address it holds, so it is destroyed before them.
    // The scheduler follows its queue, and the assets follow their two managers, for the same
    // reason.
    RecordingAudioEngine audio{&files};
    engine::MainThreadQueue queue;
    engine::Scheduler scheduler{queue};
    engine::EventDispatcher events;
    std::unique_ptr<engine::KeyValueStore> store;
    std::shared_ptr<IDataStorageManager> storage;
    std::unique_ptr<GameSettingsManager> settings;
    std::unique_ptr<PlayerProgressManager> progress;
    LevelManager levels;
    WinAnimationsManager winAnimations;
    LevelAssetsManager assets{levels, winAnimations};
    std::unique_ptr<SoundsHandler> sounds;
    std::unique_ptr<SoundEngine> engine;
};

// No mode event is sent here, so the level's banks are loaded but not yet applied.
TEST_F(SoundEngineTest, StartsWithTheGamesOwnSounds) {
    EXPECT_EQ(engine->getLineWinSfx(), "fx-win2");
    EXPECT_EQ(engine->getSpinSfx(), "fx-spin");
    EXPECT_EQ(engine->getReelStopSfx(), "reel-stop");
    EXPECT_EQ(engine->getSpecialReelStopSfx(), "scatter1");
    // Key -1 holds the shared trigger sound, the one played for an id without an entry of its own.
    EXPECT_EQ(engine->getTriggerSfx(), (std::map<int, std::string>{{-1, "fx-congratulation"}}));
    EXPECT_EQ(engine->getHomeMusic(), "homescreen-music");
    EXPECT_EQ(engine->getTensionSfxId(), -1);
    ASSERT_EQ(engine->getSpinMusic().getTracks().size(), 1u);
    EXPECT_EQ(track(0), "reelspin2");
    // In milliseconds: a wait of 1.5 seconds stays within it and one of 2.1 seconds goes past it.
    EXPECT_EQ(engine->getSpinMusic().getResidual(), 2000);
    EXPECT_TRUE(engine->listMusics().empty());
    EXPECT_EQ(engine->listSfxs().size(), 5u + 3u + 1u);
}

TEST_F(SoundEngineTest, AModesBankLayersOverTheCurrentSoundsAndDefaultRestores) {
    changeMode(GameMode::Default);
    EXPECT_EQ(engine->getLineWinSfx(), "level_win");
    EXPECT_EQ(engine->getReelStopSfx(), "reel-stop");  // the level's file is missing: keep ours
    EXPECT_EQ(engine->getSymbolAnimationSfx().at(9), "wild_sparkle");
    EXPECT_EQ(engine->getTriggerSfx().at(10), "free_spins_won");

    changeMode(GameMode::FreeSpin);
    EXPECT_EQ(engine->getLineWinSfx(), "free_win");
    EXPECT_EQ(engine->getSymbolAnimationSfx().at(9), "wild_sparkle");  // entries are only added
    EXPECT_EQ(engine->getSymbolAnimationSfx().at(4), "four");
    EXPECT_EQ(track(0), "track_a");
    EXPECT_EQ(engine->getSpinMusic().getContinuation(), ReelSpinMusic::RESTART);

    // Default starts again from the game's own sounds before adding its bank. That is why tile 4
    // and track_a disappear, where simple layering would have kept them.
    changeMode(GameMode::Default);
    EXPECT_EQ(engine->getLineWinSfx(), "level_win");
    EXPECT_EQ(engine->getSymbolAnimationSfx().count(4), 0u);
    ASSERT_EQ(engine->getSpinMusic().getTracks().size(), 1u);
    EXPECT_EQ(track(0), "reelspin2");
    // The music's settings are the level's until another bank changes them.
    EXPECT_EQ(engine->getSpinMusic().getContinuation(), ReelSpinMusic::RESTART);
}

TEST_F(SoundEngineTest, AModeWithoutABankTakesTheDefaultBankOverTheDefaults) {
    // FreeSpin comes first to leave "free_win" and tile 4 behind; only a reset before the Default
    // bank is applied can remove both.
    changeMode(GameMode::FreeSpin);
    changeMode(GameMode::BonusGame);
    EXPECT_EQ(engine->getLineWinSfx(), "level_win");
    EXPECT_EQ(engine->getSymbolAnimationSfx().count(4), 0u);
}

TEST_F(SoundEngineTest, SpinMusicOfOnlyMissingFilesKeepsTheDefaultTrack) {
    changeMode(GameMode::BonusFreeSpin);
    ASSERT_EQ(engine->getSpinMusic().getTracks().size(), 1u);
    EXPECT_EQ(track(0), "reelspin2");
}

TEST_F(SoundEngineTest, ALevelWithoutSoundsChangesNothingButTheDefaults) {
    changeMode(GameMode::Default);
    progress->setCurrentLevel(7);  // never loaded: an empty assets entry
    changeMode(GameMode::FreeSpin);
    // The empty entry has no bank for FreeSpin and no Default bank to use instead, so level 2's
    // sounds stay. Only the Default event below brings back the game's own.
    EXPECT_EQ(engine->getLineWinSfx(), "level_win");
    changeMode(GameMode::Default);
    EXPECT_EQ(engine->getLineWinSfx(), "fx-win2");
}

TEST_F(SoundEngineTest, ATileWithoutItsOwnSoundPlaysTheSharedOne) {
    changeMode(GameMode::Default);
    // Tile 9 has its own entry. Tile 3 has none, for animation or expansion, and trigger 42 has
    // none either, so those three calls use the shared sounds; the recorded order shows which call
    // played what.
    EXPECT_NE(engine->playSymbolAnimationSfx(9), -1);
    EXPECT_NE(engine->playSymbolAnimationSfx(3), -1);
    EXPECT_NE(engine->playSymbolExpansionSfx(3), -1);
    EXPECT_NE(engine->playTriggerSfx(42), -1);
    EXPECT_EQ(audio.played, (std::vector<std::string>{"wild_sparkle", "fx-expanding-wild",
                                                      "fx-expanding-wild", "fx-congratulation"}));
    // A name without a file plays nothing and breaks nothing.
    engine->setTriggerSfx(5, "no_such_sound");
    EXPECT_EQ(engine->playTriggerSfx(5), -1);
}

TEST_F(SoundEngineTest, ContinueKeepsTheMusicRunningBetweenCloseSpinsAndResumesAfterAPause) {
    useTracks({"track_a", "track_b"}, "CONTINUE", "IN_ORDER");
    spin(1.0f);
    // The first stop comes at 1.0 seconds and the next play at 2.5. That gap of 1.5 is below the
    // residual of 2.0, so the music never pauses.
    wait(1.5f);  // the next spin comes within the residual time
    spin(1.0f);
    EXPECT_EQ(audio.played, (std::vector<std::string>{"track_a"}));
    EXPECT_EQ(audio.pauses, 0);
    ReelSpinMusic& music = engine->getSpinMusic();
    const int id = music.getAudioId();
    wait(2.1f);  // past the residual: paused
    EXPECT_EQ(music.getState(), Sound::PAUSED);
    EXPECT_EQ(audio.pauses, 1);
    // Paused music leaves the service's list and returns to it on resume, as the last check shows.
    EXPECT_TRUE(sounds->getMusicSounds().empty());
    const float pausedAt = audio.getCurrentTime(id);
    engine->playSpinMusic();
    EXPECT_EQ(music.getState(), Sound::PLAYING);
    EXPECT_EQ(music.getAudioId(), id);  // the same track, resumed where it paused
    EXPECT_EQ(audio.resumes, 1);
    wait(0.5f);
    EXPECT_GT(audio.getCurrentTime(id), pausedAt);
    EXPECT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(sounds->getMusicSounds().size(), 1u);
}

TEST_F(SoundEngineTest, RestartInOrderPlaysTheTracksInTurnAndStartsAgain) {
    useTracks({"track_a", "track_b", "track_c"}, "RESTART", "IN_ORDER");
    // Each wait outlasts the residual, so every round really ends, in STOPPED rather than PAUSED
    // under RESTART. The fourth round shows the order wrapping round to the first track.
    for (int round = 0; round < 4; ++round) {
        spin(1.0f);
        wait(2.1f);
        EXPECT_EQ(engine->getSpinMusic().getState(), Sound::STOPPED);
    }
    EXPECT_EQ(audio.played, (std::vector<std::string>{"track_a", "track_b", "track_c", "track_a"}));
    EXPECT_TRUE(sounds->getMusicSounds().empty());
}

TEST_F(SoundEngineTest, RandomPlaysEveryTrackOnceBeforeAnyRepeats) {
    useTracks({"track_a", "track_b", "track_c"}, "RESTART", "RANDOM");
    const std::vector<std::string> inOrder = {"track_a", "track_b", "track_c"};
    int shuffled = 0;
    for (unsigned seed = 0; seed < 5; ++seed) {
        engine->getSpinMusic().setRandomSeed(seed);
        audio.played.clear();
        // Six rounds are two full passes over three tracks, so each seed ends on a pass boundary
        // and the next seed's first three plays are a pass of their own.
        for (int round = 0; round < 6; ++round) {
            spin(0.2f);
            wait(2.1f);
        }
        ASSERT_EQ(audio.played.size(), 6u);
        // A set drops duplicates, so a size of 3 proves that no track came twice within the pass.
        const std::set<std::string> first(audio.played.begin(), audio.played.begin() + 3);
        const std::set<std::string> second(audio.played.begin() + 3, audio.played.end());
        EXPECT_EQ(first.size(), 3u) << "seed " << seed;
        EXPECT_EQ(second.size(), 3u) << "seed " << seed;
        // The comparison adds 1 for each seed whose first pass differs from the file order.
        shuffled +=
            std::vector<std::string>(audio.played.begin(), audio.played.begin() + 3) != inOrder;
    }
    EXPECT_GT(shuffled, 0);  // five seeds all giving the file order would not be random
}

TEST_F(SoundEngineTest, ATrackThatEndsWhileTheReelsSpinIsFollowedByTheNext) {
    // Half a second is shorter than the wait below, and no stop is requested, so the change to
    // track_b can only come from the track's end.
    writeWav(folder / "short_a.wav", 0.5);
    useTracks({"short_a", "track_b"}, "CONTINUE", "IN_ORDER");
    engine->playSpinMusic();
    wait(0.8f);
    EXPECT_EQ(audio.played, (std::vector<std::string>{"short_a", "track_b"}));
    EXPECT_EQ(engine->getSpinMusic().getState(), Sound::PLAYING);
    EXPECT_EQ(sounds->getMusicSounds().size(), 1u);  // still the service's, for volume and pause
}

TEST_F(SoundEngineTest, LeavingTheLevelStopsTheMusicAtOnce) {
    engine->playSpinMusic();
    wait(0.5f);
    engine->stopSpinMusic(true);
    EXPECT_EQ(engine->getSpinMusic().getState(), Sound::PAUSED);
    EXPECT_EQ(engine->getSpinMusic().getResidual(), 2000);  // only this request had none
    EXPECT_TRUE(sounds->getMusicSounds().empty());
    // A residual timer left behind could still act on the music after the level is gone.
    EXPECT_EQ(scheduler.getTimerCount(), 0u);
}

TEST_F(SoundEngineTest, SetAudioSourceKeepsTheTargetForEmptyOrMissingNames) {
    std::string target = "kept";
    // An empty name is refused even without the file check; the last argument decides only whether
    // the file must exist.
    EXPECT_FALSE(engine->setAudioSource(target, "", false));
    EXPECT_FALSE(engine->setAudioSource(target, "no_such_sound", true));
    EXPECT_EQ(target, "kept");
    EXPECT_TRUE(engine->setAudioSource(target, "no_such_sound", false));
    EXPECT_EQ(target, "no_such_sound");
    EXPECT_TRUE(engine->setAudioSource(target, "four", true));
}

}  // namespace
