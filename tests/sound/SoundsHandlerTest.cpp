/*
 * Exercises SoundsHandler and Sound on a silent engine whose clock moves only through advance, so
 * clip ends happen at exact points in a test. Names are resolved to files by platform, the service
 * starts them and keeps them in an effect or music list, and the engine's finish report takes them
 * out again. Volumes pass through a key-value store in a folder of the test's own. Reference
 * counts, instance counts and cache checks show that nothing is held after a sound ends.
 */
#include "game/sound/SoundsHandler.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/SilentAudioEngine.h"
#include "engine/files/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/economy/UserDefaultsDataStorageManager.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Records every life event a sound reports.
struct RecordingDelegate : ISoundDelegate {
    std::vector<std::string> events;
    void onSoundStarted(Sound*) override { events.push_back("started"); }
    void onSoundFinished(Sound*) override { events.push_back("finished"); }
    void onSoundPaused(Sound*) override { events.push_back("paused"); }
    void onSoundResumed(Sound*) override { events.push_back("resumed"); }
};

class SoundsHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = test_files::folderForTest("sounds-handler");
        fs::create_directories(m_folder);
        m_files.setSearchPaths({SLOTS_TEST_DATA_DIR});
        openStore();
    }
    // Users go before what they use: the service, then the storage wrapper that refers to the
    // store, then the store. The folder is deleted last, when no store object is left to work on
    // it.
    void TearDown() override {
        m_handler.reset();
        m_storage.reset();
        m_store.reset();
        fs::remove_all(m_folder);
    }

    // Also serves as a restart in the middle of a test: service and wrapper are dropped, and a
    // store is opened on the same path. The new store is built before the assignment destroys the
    // old one, so both exist for a moment.
    void openStore() {
        m_handler.reset();
        m_storage.reset();
        m_store = std::make_unique<engine::KeyValueStore>((m_folder / "UserDefault.json").string());
        m_storage = std::make_shared<UserDefaultsDataStorageManager>(*m_store);
    }
    // Builds the service on first use, which lets a test fill the store beforehand. The platform
    // counts only on that first call; later calls return the existing service whatever they pass,
    // until openStore or a reset drops it.
    SoundsHandler& handler(const std::string& platform = "default") {
        if (!m_handler) {
            m_handler = std::make_unique<SoundsHandler>(&m_audio, m_files, m_storage, platform);
        }
        return *m_handler;
    }
    // The cache checks ask the engine by full path, while the service is given short names.
    std::string dataFile(const std::string& name) const {
        return m_files.fullPathForFilename(name);
    }

    fs::path m_folder;
    engine::FileUtils m_files;
    // Takes the address of m_files, so it must stay declared after it: members are built in order
    // and destroyed in reverse.
    engine::SilentAudioEngine m_audio{&m_files};
    std::unique_ptr<engine::KeyValueStore> m_store;
    std::shared_ptr<UserDefaultsDataStorageManager> m_storage;
    std::unique_ptr<SoundsHandler> m_handler;
};

struct ResolutionCase {
    const char* platform;
    const char* name;
    const char* expected;  // "" when nothing resolves
};

// Joins the ordinary fixture with the parameter interface, so that the table cases can use
// handler() and the test data as well.
class SoundsHandlerResolution : public SoundsHandlerTest,
                                public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(SoundsHandlerResolution, NamesBecomeTheFirstExistingFile) {
    const ResolutionCase& c = GetParam();
    EXPECT_EQ(handler(c.platform).getSfxFilename(c.name), c.expected);
}

// The test data has btn-click as .ogg and fx-popup as .wav. An extension the platform does not
// list is cut off and the base name is tried with the listed ones: on android "btn-click.mp3"
// becomes "btn-click" and then finds "btn-click.ogg". The android row does not lead to the .wav,
// nor the ios row to the .ogg, hence their empty results. "linux" has no row of its own and
// resolves like "default".
INSTANTIATE_TEST_SUITE_P(
    Names, SoundsHandlerResolution,
    ::testing::Values(ResolutionCase{"android", "btn-click", "btn-click.ogg"},
                      // A name with a listed extension is taken as it is, without a lookup.
                      ResolutionCase{"android", "missing.ogg", "missing.ogg"},
                      ResolutionCase{"android", "btn-click.mp3", "btn-click.ogg"},
                      // Upper case does not occur as written, so the whole name is the base.
                      ResolutionCase{"android", "btn-click.MP3", ""},
                      ResolutionCase{"android", "fx-popup", ""},
                      ResolutionCase{"default", "fx-popup", "fx-popup.wav"},
                      ResolutionCase{"default", "btn-click", "btn-click.ogg"},
                      ResolutionCase{"linux", "fx-popup.mp3", "fx-popup.wav"},
                      ResolutionCase{"ios", "btn-click", ""}, ResolutionCase{"default", "", ""}));

TEST_F(SoundsHandlerTest, UnknownPlatformTakesTheDefaultRow) {
    // Compared with the table itself, so a changed default row needs no change here.
    EXPECT_EQ(handler("linux").getSfxAudioFormats(),
              SoundsHandler::s_PlatformsAudioFormats.at("default").sfxExtensions);
    EXPECT_EQ(handler().getMusicAudioFormats(),
              SoundsHandler::s_PlatformsAudioFormats.at("default").musicExtensions);
}

TEST_F(SoundsHandlerTest, EffectPlaysAtTheEffectVolumeAndLeavesItsListWhenItEnds) {
    handler().setSoundVolume(0.6f);
    int id = handler().playSfx("fx-popup");
    ASSERT_NE(id, engine::INVALID_AUDIO_ID);
    EXPECT_FLOAT_EQ(m_audio.getVolume(id), 0.6f);
    EXPECT_EQ(m_audio.getChannel(id), engine::AudioChannel::Effect);
    ASSERT_EQ(handler().getSfxSounds().size(), 1u);
    // This reference keeps the object alive after the service drops it, so that its final state
    // can be read below.
    engine::RefPtr<Sound> sound = handler().getSfxSounds()[0];
    EXPECT_EQ(sound->getState(), Sound::PLAYING);
    // 0.2 s is still inside the 0.25 s clip; the next 0.1 s brings the total to 0.3 s and ends it.
    m_audio.advance(0.2f);
    EXPECT_EQ(handler().getSfxSounds().size(), 1u);
    m_audio.advance(0.1f);  // past the 0.25 s clip
    EXPECT_TRUE(handler().getSfxSounds().empty());
    EXPECT_EQ(sound->getState(), Sound::STOPPED);
    EXPECT_EQ(sound->getAudioId(), engine::INVALID_AUDIO_ID);
    // The list and the engine's finish action were the only other holders.
    EXPECT_EQ(sound->getReferenceCount(), 1u);
}

TEST_F(SoundsHandlerTest, EffectsAtOrBelowTheThresholdDoNotPlayButMusicDoesAtZero) {
    // The limit is inclusive: an effect volume of exactly 0.01 is already too quiet to start.
    // Music has no such limit and starts even at 0.
    handler().setSoundVolume(0.01f);
    handler().setMusicVolume(0.0f);
    EXPECT_EQ(handler().playSfx("fx-popup"), engine::INVALID_AUDIO_ID);
    EXPECT_EQ(handler().playButtonClickSfx(), engine::INVALID_AUDIO_ID);
    EXPECT_TRUE(handler().getSfxSounds().empty());
    int music = handler().playMusic("homescreen-music");
    ASSERT_NE(music, engine::INVALID_AUDIO_ID);
    EXPECT_EQ(m_audio.getVolume(music), 0.0f);
    EXPECT_EQ(m_audio.getChannel(music), engine::AudioChannel::Music);
    // The music is the only instance, so the refused effects did not reach the engine and stay
    // there.
    EXPECT_EQ(m_audio.getInstanceCount(), 1u);
}

TEST_F(SoundsHandlerTest, MissingNamesPlayNothing) {
    // These two fail at name resolution, since no listed extension gives an existing file.
    EXPECT_EQ(handler().playSfx("no-such-sound"), engine::INVALID_AUDIO_ID);
    EXPECT_EQ(handler().playMusic("no-such-music"), engine::INVALID_AUDIO_ID);
    // Listed extension, so no lookup: the engine fails to find it and nothing is kept.
    EXPECT_EQ(handler().playSfx("gone.wav"), engine::INVALID_AUDIO_ID);
    EXPECT_TRUE(handler().getSfxSounds().empty());
    EXPECT_TRUE(handler().getMusicSounds().empty());
    EXPECT_EQ(m_audio.getInstanceCount(), 0u);
}

TEST_F(SoundsHandlerTest, VolumesAreKeptBetweenRunsAsSixDecimalTexts) {
    handler().setSoundVolume(0.25f);
    handler().setMusicVolume(0.75f);
    // The text form is part of the saved format: 0.25 is written with six decimals, as
    // std::to_string does.
    EXPECT_EQ(m_store->getStringForKey(SoundsHandler::SOUND_VOLUME_KEY, ""), "0.250000");
    EXPECT_EQ(m_store->getStringForKey(SoundsHandler::MUSIC_VOLUME_KEY, ""), "0.750000");
    openStore();  // a new run reads the file written by the first
    EXPECT_FLOAT_EQ(handler().getSoundVolume(), 0.25f);
    EXPECT_FLOAT_EQ(handler().getMusicVolume(), 0.75f);
}

TEST_F(SoundsHandlerTest, AbsentEmptyOrDamagedVolumesReadAsFull) {
    // The store is filled before the first handler() call builds the service, so the odd values
    // are already there when it reads them.
    m_store->setStringForKey(SoundsHandler::SOUND_VOLUME_KEY, "");
    m_store->setStringForKey(SoundsHandler::MUSIC_VOLUME_KEY, "loud");
    EXPECT_FLOAT_EQ(handler().getSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(handler().getMusicVolume(), 1.0f);
}

TEST_F(SoundsHandlerTest, VolumeChangesReachPlayingSounds) {
    int sfx = handler().playSfx("fx-popup", true);
    int music = handler().playMusic("homescreen-music");
    // Each volume must reach only its own list, which is why the two values differ.
    handler().setSoundVolume(0.3f);
    handler().setMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(m_audio.getVolume(sfx), 0.3f);
    EXPECT_FLOAT_EQ(m_audio.getVolume(music), 0.4f);
    handler().setSoundVolume(7.0f);  // out of range is clamped
    EXPECT_FLOAT_EQ(handler().getSoundVolume(), 1.0f);
}

TEST_F(SoundsHandlerTest, PauseLevelsNest) {
    int music = handler().playMusic("homescreen-music");
    // A plain pointer is enough here, as the music stays in the list for the whole test.
    Sound* sound = handler().getMusicSounds().at(0).get();
    handler().pauseAll(1);  // an advert
    handler().pauseAll(0);  // the application goes to the background
    // The higher level wins: pausing at 0 on top of 1 leaves the level at 1. The resume at 0 is
    // then too low to have an effect, while the resume at 1 matches, restarts the sound and
    // returns the level to 0.
    EXPECT_EQ(sound->getPauseLevel(), 1);
    handler().resumeAll(0);  // the application comes back while the advert is still up
    EXPECT_EQ(m_audio.getState(music), engine::AudioState::Paused);
    EXPECT_EQ(sound->getState(), Sound::PAUSED);
    handler().resumeAll(1);  // the advert closes
    EXPECT_EQ(m_audio.getState(music), engine::AudioState::Playing);
    EXPECT_EQ(sound->getState(), Sound::PLAYING);
    EXPECT_EQ(sound->getPauseLevel(), 0);
}

TEST_F(SoundsHandlerTest, PausedSoundsDoNotFinish) {
    handler().playSfx("fx-popup");
    handler().pauseAll(0);
    // 20 times the clip's length passes, yet a paused sound must not move forward.
    m_audio.advance(5.0f);
    EXPECT_EQ(handler().getSfxSounds().size(), 1u);
    handler().resumeAll(0);
    // 0.3 s exceeds the whole clip, so the sound ends wherever it was paused.
    m_audio.advance(0.3f);
    EXPECT_TRUE(handler().getSfxSounds().empty());
}

TEST_F(SoundsHandlerTest, StopsByNameIdAndIdentity) {
    int first = handler().playSfx("fx-popup", true);
    int second = handler().playSfx("btn-click", true);
    // Resolves to the same fx-popup.wav as the first, because .mp3 is replaced by an extension
    // that exists.
    int third = handler().playSfx("fx-popup.mp3", true);
    handler().playMusic("homescreen-music");
    ASSERT_EQ(handler().getSfxSounds().size(), 3u);
    // The name is resolved before comparing, so the sound started as "fx-popup.mp3" stops too,
    // while btn-click plays on.
    handler().stopSfx("fx-popup");  // both instances of the file
    EXPECT_EQ(m_audio.getState(first), engine::AudioState::Invalid);
    EXPECT_EQ(m_audio.getState(third), engine::AudioState::Invalid);
    EXPECT_EQ(m_audio.getState(second), engine::AudioState::Playing);
    // An int argument selects one instance by its audio id, where a text would stop each instance
    // of a file.
    handler().stopSfx(second);
    EXPECT_TRUE(handler().getSfxSounds().empty());
    // Not to be used after stopMusic below, which takes the sound out of the list that keeps it
    // alive.
    Sound* music = handler().getMusicSounds().at(0).get();
    handler().stopSfx(music);  // not an effect: nothing happens
    EXPECT_EQ(handler().getMusicSounds().size(), 1u);
    handler().stopMusic(music);
    EXPECT_TRUE(handler().getMusicSounds().empty());
    EXPECT_EQ(m_audio.getInstanceCount(), 0u);
}

TEST_F(SoundsHandlerTest, StopAllEffectsWhileOneIsFinishingRemovesEachOnce) {
    std::vector<int> ids;
    // Even turns start btn-click and odd ones fx-popup, so entry 0, the one given the callback
    // below, is a btn-click.
    for (int i = 0; i < 4; ++i) {
        ids.push_back(handler().playSfx(i % 2 ? "fx-popup" : "btn-click"));
    }
    ASSERT_EQ(handler().getSfxSounds().size(), 4u);
    // The end of the first sound stops every effect from inside its finish report.
    handler().getSfxSounds()[0]->setOnStop([this](Sound*, int) { handler().stopAllSfxs(true); });
    m_audio.advance(0.0f);  // the .ogg stand-ins have no readable length and end now
    EXPECT_TRUE(handler().getSfxSounds().empty());
    EXPECT_EQ(m_audio.getInstanceCount(), 0u);
    // Stopping with true also drops the files from the cache.
    EXPECT_FALSE(m_audio.isCached(dataFile("fx-popup.wav")));
}

TEST_F(SoundsHandlerTest, ExistingSoundObjectReportsItsLifeToItsCallbacks) {
    RecordingDelegate delegate;
    engine::RefPtr<Sound> sound = Sound::create("fx-popup.wav", &delegate, &m_audio);
    std::vector<int> states;
    // Each callback stores the state it is handed, so one vector shows both the order of the calls
    // and their values.
    sound->setOnStart([&](Sound*, int state) { states.push_back(state); });
    sound->setOnPause([&](Sound*, int state) { states.push_back(state); });
    sound->setOnResume([&](Sound*, int state) { states.push_back(state); });
    sound->setOnStop([&](Sound*, int state) { states.push_back(state); });
    ASSERT_NE(sound->play(0.5f, false), engine::INVALID_AUDIO_ID);
    EXPECT_TRUE(sound->pause(0));
    EXPECT_TRUE(sound->resume(0));
    m_audio.advance(1.0f);
    // 1 is playing, 2 paused and 0 stopped: start gives 1, pause 2, resume 1 and the natural end
    // 0.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 1, 0}));
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"started", "paused", "resumed", "finished"}));
    // After the end both calls report false and must add no events.
    EXPECT_FALSE(sound->stop(false));  // no longer playing
    EXPECT_FALSE(sound->pause(0));
}

TEST_F(SoundsHandlerTest, ServicePlaysAnExistingSoundAndBecomesItsDelegate) {
    RecordingDelegate delegate;
    engine::RefPtr<Sound> sound = Sound::create("homescreen-music.wav", &delegate, &m_audio);
    // The service takes over as delegate before the sound starts, so the delegate given at
    // creation hears nothing, not even the start.
    int id = handler().playMusic(sound.get(), false);
    ASSERT_NE(id, engine::INVALID_AUDIO_ID);
    EXPECT_EQ(sound->getDelegate(), &handler());
    // Playing it again keeps one list entry and one engine instance.
    handler().playMusic(sound.get(), false);
    EXPECT_EQ(handler().getMusicSounds().size(), 1u);
    EXPECT_EQ(m_audio.getInstanceCount(), 1u);
    m_audio.advance(2.5f);
    EXPECT_TRUE(handler().getMusicSounds().empty());
    // Still empty after a full life of the sound, which proves the replacement came before the
    // first event.
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(SoundsHandlerTest, FailedStartChangesNothing) {
    RecordingDelegate delegate;
    engine::RefPtr<Sound> sound = Sound::create("nowhere.wav", &delegate, &m_audio);
    // The file does not exist: the engine refuses, and neither the state nor the delegate may show
    // a start that did not happen.
    EXPECT_EQ(sound->play(1.0f, false), engine::INVALID_AUDIO_ID);
    EXPECT_EQ(sound->getState(), Sound::STOPPED);
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_EQ(handler().playSfx(sound.get()), engine::INVALID_AUDIO_ID);
    EXPECT_TRUE(handler().getSfxSounds().empty());
    // Only the local reference is left, so the failed attempt through the service left none behind
    // in its list.
    EXPECT_EQ(sound->getReferenceCount(), 1u);
}

TEST_F(SoundsHandlerTest, UncacheWaitsForAPlayingSoundToEnd) {
    handler().preloadSfxs({"fx-popup", "btn-click"});
    ASSERT_TRUE(m_audio.isCached(dataFile("fx-popup.wav")));
    ASSERT_TRUE(m_audio.isCached(dataFile("btn-click.ogg")));
    handler().playSfx("fx-popup");
    // One file is in use and the other idle. The idle one leaves the cache at once; the playing
    // one is only marked and leaves when its sound ends.
    handler().uncacheSfxs({"fx-popup", "btn-click"});
    EXPECT_TRUE(m_audio.isCached(dataFile("fx-popup.wav")));
    EXPECT_FALSE(m_audio.isCached(dataFile("btn-click.ogg")));
    // 0.3 s runs past the 0.25 s clip, and its end triggers the delayed removal.
    m_audio.advance(0.3f);
    EXPECT_FALSE(m_audio.isCached(dataFile("fx-popup.wav")));
}

TEST_F(SoundsHandlerTest, PreloadReportsEachFile) {
    std::vector<std::pair<std::string, bool>> reports;
    handler().preloadMusics(
        {"homescreen-music", "nothing-here"},
        [&](const std::string& file, bool ok) { reports.emplace_back(file, ok); });
    // Both reports are expected right after the call, without moving the engine's clock. They come
    // in the order of the names, and a name that resolves to nothing is still reported, as a
    // failure.
    ASSERT_EQ(reports.size(), 2u);
    // The report carries the resolved file name with its extension, neither the name passed in nor
    // the full path.
    EXPECT_EQ(reports[0], std::make_pair(std::string("homescreen-music.wav"), true));
    EXPECT_FALSE(reports[1].second);
}

TEST_F(SoundsHandlerTest, StopAllStopsMusicAndEffects) {
    handler().playSfx("fx-popup", true);
    handler().playMusic("homescreen-music");
    handler().stopAll();
    EXPECT_TRUE(handler().getSfxSounds().empty());
    EXPECT_TRUE(handler().getMusicSounds().empty());
    EXPECT_EQ(m_audio.getInstanceCount(), 0u);
}

TEST_F(SoundsHandlerTest, DestructionStopsThePlayerAndReleasesTheSounds) {
    handler().playMusic("homescreen-music");
    engine::RefPtr<Sound> sound = handler().getMusicSounds().at(0);
    // TearDown resets the pointer again, which does nothing on an empty unique_ptr.
    m_handler.reset();
    EXPECT_EQ(m_audio.getInstanceCount(), 0u);
    // The list and the engine have both let go, leaving the reference held here.
    EXPECT_EQ(sound->getReferenceCount(), 1u);
}

TEST_F(SoundsHandlerTest, InitializeAddsTheModuleFolderAndPreloadsTheCommonEffects) {
    handler().addResourceSearchPathAndPreload();
    const auto& paths = m_files.getSearchPaths();
    ASSERT_FALSE(paths.empty());
    // The module folder goes to the end of the search list, behind the test data folder set up by
    // the fixture.
    EXPECT_NE(paths.back().find(SoundsHandler::RESOURCES_FOLDER), std::string::npos);
    EXPECT_TRUE(m_audio.isCached(dataFile("btn-click.ogg")));
    EXPECT_TRUE(m_audio.isCached(dataFile("fx-popup.wav")));
}

TEST_F(SoundsHandlerTest, WithoutAPlayerOfItsOwnItFollowsTheProcessWidePlayer) {
    // A local service that hides the fixture's handler(). With a null player it asks for the
    // process-wide one when it plays, not once at construction, so replacing that player takes
    // effect on the next sound.
    SoundsHandler handler(nullptr, m_files, m_storage, "default");
    auto first = std::make_unique<engine::SilentAudioEngine>(&m_files);
    // Ownership moves to AudioEngine in the next step; this pointer is for looking only and must
    // not be used once a second player is set.
    engine::SilentAudioEngine* firstPlayer = first.get();
    engine::AudioEngine::setInstance(std::move(first));
    handler.playMusic("homescreen-music");
    EXPECT_EQ(firstPlayer->getInstanceCount(), 1u);
    // Stops the music while its own player is still the current one, so no entry refers to the
    // first player after the swap.
    handler.stopAll();
    // A backend set after the service started (sound output once the window is up).
    auto second = std::make_unique<engine::SilentAudioEngine>(&m_files);
    engine::SilentAudioEngine* secondPlayer = second.get();
    engine::AudioEngine::setInstance(std::move(second));
    int id = handler.playSfx("fx-popup");
    ASSERT_NE(id, engine::INVALID_AUDIO_ID);
    EXPECT_EQ(secondPlayer->getInstanceCount(), 1u);
    secondPlayer->advance(1.0f);
    EXPECT_TRUE(handler.getSfxSounds().empty());
    // The process-wide player outlives the test unless cleared, and it holds a pointer to this
    // fixture's m_files. The local service is destroyed after this step, with both its lists
    // already empty.
    engine::AudioEngine::setInstance(nullptr);
}

}  // namespace
