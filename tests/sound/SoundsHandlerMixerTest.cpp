/*
 * Plays sounds through SoundsHandler on the SDL mixer engine, where clips end in real time rather
 * than by a call that moves a clock. Ends are handled when the main thread queue is drained, so a
 * test that waits for one must keep pumping. The fixture builds the engine, the store and then the
 * service, and takes them down in the opposite direction, service first.
 */
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/sdl2/MixerAudioEngine.h"
#include "engine/files/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/threading/MainThreadQueue.h"
#include "game/economy/UserDefaultsDataStorageManager.h"
#include "game/sound/SoundsHandler.h"

namespace fs = std::filesystem;

namespace {

// The service over real sound output (the dummy driver: CI has no sound card), playing the
// generated effects by their game names.
class SoundsHandlerMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when audio is opened, so it must be set before the engine is
        // created.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes running at the same time from sharing a store file.
        m_storePath =
            fs::temp_directory_path() / ("sounds-mixer-" + std::to_string(getpid()) + ".json");
        m_files.setSearchPaths({std::string(SLOTS_CONTENT_DIR) + "/sfx"});
        std::string error;
        m_audio = engine::MixerAudioEngine::create(m_queue, &m_files, &error);
        ASSERT_TRUE(m_audio) << error;
        m_store = std::make_unique<engine::KeyValueStore>(m_storePath.string());
        m_handler = std::make_unique<SoundsHandler>(
            m_audio.get(), m_files, std::make_shared<UserDefaultsDataStorageManager>(*m_store));
    }
    void TearDown() override {
        // The service goes first because it was given a raw pointer to the engine and storage that
        // refers to the store. The file is removed once the store is gone.
        m_handler.reset();
        m_audio.reset();
        m_store.reset();
        fs::remove(m_storePath);
    }

    // Sleeps in 5 ms steps and drains the queue on this thread until done holds or the time is up.
    // The condition is asked once more at the end, so a change made by the last drain still
    // counts.
    bool pumpUntil(const std::function<bool()>& done, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_queue.drain();
        }
        return done();
    }

    fs::path m_storePath;
    engine::FileUtils m_files;
    engine::MainThreadQueue m_queue;
    std::unique_ptr<engine::MixerAudioEngine> m_audio;
    std::unique_ptr<engine::KeyValueStore> m_store;
    std::unique_ptr<SoundsHandler> m_handler;
};

TEST_F(SoundsHandlerMixerTest, ButtonClickPlaysAndLeavesTheListWhenItEnds) {
    m_handler->setSoundVolume(0.5f);
    int id = m_handler->playButtonClickSfx();
    ASSERT_NE(id, engine::INVALID_AUDIO_ID);
    // SDL_mixer volumes run from 0 to 128, so 0.5 becomes 64.
    EXPECT_EQ(m_audio->getMixerVolume(id), 64);
    ASSERT_EQ(m_handler->getSfxSounds().size(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return m_handler->getSfxSounds().empty(); }, 3.0));
}

TEST_F(SoundsHandlerMixerTest, MusicPausedByAnAdvertSurvivesTheAppComingBack) {
    int id = m_handler->playMusic("homescreen-music");
    ASSERT_NE(id, engine::INVALID_AUDIO_ID);
    m_handler->pauseAll(1);
    // A resume at level 0 must not lift a pause made at level 1.
    m_handler->resumeAll(0);
    EXPECT_EQ(m_audio->getState(id), engine::AudioState::Paused);
    m_handler->resumeAll(1);
    EXPECT_EQ(m_audio->getState(id), engine::AudioState::Playing);
    m_handler->stopAllMusics();
    EXPECT_EQ(m_audio->getInstanceCount(), 0u);
}

}  // namespace
