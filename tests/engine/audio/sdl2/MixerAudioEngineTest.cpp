/*
 * Plays real files through the SDL mixer engine on SDL's dummy driver, so sounds take their true
 * time to end. Ends are reported through a MainThreadQueue, and a finish callback runs only when a
 * test drains that queue, mostly by way of pumpUntil. This gap between an end and its delivery is
 * what several tests probe, by stopping sounds or destroying the engine in between. The last tests
 * cover the choice of backend from the environment and the fallback to silence.
 */
#include "engine/audio/sdl2/MixerAudioEngine.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/SilentAudioEngine.h"
#include "engine/audio/sdl2/AudioBackend.h"
#include "engine/files/FileUtils.h"
#include "engine/threading/MainThreadQueue.h"

namespace engine {
namespace {

// CI has no sound card: the dummy driver mixes in real time into nothing.
class MixerAudioEngineTest : public ::testing::Test {
protected:
    // Runs once before the first SetUp, as the driver must be named before create() opens the
    // audio device.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    void SetUp() override {
        // The content folder comes first and wins for names found in both: btn-click.wav lasts
        // 0.08 s here, but 0.25 s in the silent engine's tests, which search the test data alone.
        m_files.setSearchPaths({std::string(SLOTS_CONTENT_DIR) + "/sfx", SLOTS_TEST_DATA_DIR});
        std::string error;
        m_audio = MixerAudioEngine::create(m_queue, &m_files, &error);
        ASSERT_TRUE(m_audio) << error;
    }

    // Drains the queue as the frame loop would, until `done` or the time is up.
    bool pumpUntil(const std::function<bool()>& done, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // Draining comes before the check, so that done() sees the ends delivered in this
            // round.
            m_queue.drain();
            m_audio->advance(0.005f);
            if (done()) {
                return true;
            }
            // Gives the mixer real time to play; without it the loop would just spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // An end may have been queued after the last check, so the queue is drained once more and
        // done() decides the result.
        m_queue.drain();
        return done();
    }

    AudioFinishCallback recordFinish() {
        return [this](AudioId id, const std::string& file) {
            m_finished.emplace_back(id, file);
            // Noted so that a test can prove on which thread the callback ran.
            m_finishThreads.push_back(std::this_thread::get_id());
        };
    }

    FileUtils m_files;
    MainThreadQueue m_queue;
    // Declared after the queue and the file utilities it was created with, so it is destroyed
    // before them.
    std::unique_ptr<MixerAudioEngine> m_audio;
    std::vector<std::pair<AudioId, std::string>> m_finished;
    std::vector<std::thread::id> m_finishThreads;
};

TEST_F(MixerAudioEngineTest, GeneratedEffectPlaysAndFinishesOnTheMainThread) {
    AudioId click = m_audio->playEffect("btn-click.wav");
    ASSERT_NE(click, INVALID_AUDIO_ID);
    EXPECT_NEAR(m_audio->getDuration(click), 0.08f, 1e-3);
    EXPECT_EQ(m_audio->getState(click), AudioState::Playing);
    ASSERT_TRUE(m_audio->setFinishCallback(click, recordFinish()));
    // The 3 seconds are only an upper limit for slow machines; the pump returns as soon as the end
    // is recorded.
    ASSERT_TRUE(pumpUntil([&] { return !m_finished.empty(); }, 3.0));
    ASSERT_EQ(m_finished.size(), 1u);
    EXPECT_EQ(m_finished[0].first, click);
    EXPECT_EQ(m_finished[0].second, m_files.fullPathForFilename("btn-click.wav"));
    // This thread drained the queue, so a callback made directly from the mixer's own thread would
    // show up here.
    EXPECT_EQ(m_finishThreads[0], std::this_thread::get_id());
    EXPECT_EQ(m_audio->getState(click), AudioState::Invalid);
    EXPECT_EQ(m_audio->getInstanceCount(), 0u);
}

TEST_F(MixerAudioEngineTest, StoppedInstancesNeverReportAnEndEvenWhenTheirChannelIsReused) {
    AudioId first = m_audio->playEffect("fx-popup.wav");
    m_audio->setFinishCallback(first, recordFinish());
    ASSERT_TRUE(m_audio->stop(first));
    EXPECT_FALSE(m_audio->stop(first));
    // The halt's end report is still in the queue when the channel plays the next sound.
    AudioId second = m_audio->playEffect("fx-coin-add.wav");
    ASSERT_NE(second, INVALID_AUDIO_ID);
    m_audio->setFinishCallback(second, recordFinish());
    // Delivers the stale report. It must be matched to the first instance and not just to the
    // channel, or the second sound would be forgotten while still playing.
    m_queue.drain();
    EXPECT_EQ(m_audio->getState(second), AudioState::Playing);
    ASSERT_TRUE(pumpUntil([&] { return !m_finished.empty(); }, 3.0));
    ASSERT_EQ(m_finished.size(), 1u);
    EXPECT_EQ(m_finished[0].first, second);
}

TEST_F(MixerAudioEngineTest, PausedEffectHoldsAndFinishesAfterResume) {
    AudioId click = m_audio->playEffect("btn-click.wav");
    m_audio->setFinishCallback(click, recordFinish());
    ASSERT_TRUE(m_audio->pause(click));
    EXPECT_EQ(m_audio->getState(click), AudioState::Paused);
    // Five times the 0.08 s length, so an effect that was not really paused would have ended.
    EXPECT_FALSE(pumpUntil([&] { return !m_finished.empty(); }, 0.4));
    EXPECT_TRUE(m_audio->resume(click));
    EXPECT_FALSE(m_audio->resume(click));  // no longer paused
    EXPECT_TRUE(pumpUntil([&] { return !m_finished.empty(); }, 3.0));
}

TEST_F(MixerAudioEngineTest, PauseAllAndResumeAllCoverEveryInstance) {
    // Both sounds loop, so neither can run out between the calls and spoil the state checks.
    AudioId music = m_audio->playMusic("reelspin2.wav", true);
    AudioId effect = m_audio->playEffect("fx-popup.wav", true);
    m_audio->pauseAll();
    EXPECT_EQ(m_audio->getState(music), AudioState::Paused);
    EXPECT_EQ(m_audio->getState(effect), AudioState::Paused);
    m_audio->resumeAll();
    EXPECT_EQ(m_audio->getState(music), AudioState::Playing);
    EXPECT_EQ(m_audio->getState(effect), AudioState::Playing);
    m_audio->stopAll();
    // The count falls to zero without a drain: stopping removes instances directly and does not
    // wait for their end reports.
    EXPECT_EQ(m_audio->getInstanceCount(), 0u);
}

TEST_F(MixerAudioEngineTest, HeardVolumeIsInstanceTimesChannel) {
    AudioId music = m_audio->playMusic("homescreen-music.wav", true, 0.5f);
    AudioId effect = m_audio->playEffect("fx-popup.wav", true, 1.0f);
    m_audio->setChannelVolume(AudioChannel::Music, 0.5f);
    // SDL_mixer volumes run from 0 to 128: 128 * 0.5 * 0.5 = 32 for the music. The effect keeps
    // 128, as the music channel's volume does not touch it.
    EXPECT_EQ(m_audio->getMixerVolume(music), 32);
    EXPECT_EQ(m_audio->getMixerVolume(effect), 128);
    m_audio->setVolume(effect, 2.0f);  // clamped
    EXPECT_FLOAT_EQ(m_audio->getVolume(effect), 1.0f);
    m_audio->setVolume(effect, 0.25f);
    // 128 * 0.25 = 32, with the effect channel still at full volume.
    EXPECT_EQ(m_audio->getMixerVolume(effect), 32);
    EXPECT_EQ(m_audio->getMixerVolume(INVALID_AUDIO_ID), -1);
}

TEST_F(MixerAudioEngineTest, LoopingEffectPlaysOnPastItsLength) {
    AudioId bee = m_audio->playEffect("fx-bee.wav", true);
    m_audio->setFinishCallback(bee, recordFinish());
    // The wait has to outlast the file for the loop to show, so a longer fx-bee.wav would need a
    // longer wait.
    EXPECT_FALSE(pumpUntil([&] { return !m_finished.empty(); }, 0.3));
    EXPECT_EQ(m_audio->getState(bee), AudioState::Playing);
    // The position wraps with each pass, so it stays below the length however long the loop runs.
    EXPECT_LT(m_audio->getCurrentTime(bee), m_audio->getDuration(bee));
}

TEST_F(MixerAudioEngineTest, MissingAndUndecodableFilesDoNotPlay) {
    EXPECT_EQ(m_audio->playEffect("no-such.wav"), INVALID_AUDIO_ID);
    EXPECT_EQ(m_audio->playEffect("broken.wav"), INVALID_AUDIO_ID);
    // Starts as true, so the check also fails if the callback has not run by the time preload
    // returns.
    bool result = true;
    m_audio->preload("broken.wav", [&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    EXPECT_EQ(m_audio->getInstanceCount(), 0u);
}

TEST_F(MixerAudioEngineTest, ManyOverlappingEffectsGetChannelsAndAllFinish) {
    // Far more than the 8 channels SDL_mixer starts with, and begun without pumping in between, so
    // the engine must provide more channels instead of refusing or cutting off sounds.
    for (int i = 0; i < 40; ++i) {
        AudioId id = m_audio->playEffect("btn-click.wav");
        ASSERT_NE(id, INVALID_AUDIO_ID) << i;
        m_audio->setFinishCallback(id, recordFinish());
    }
    EXPECT_TRUE(pumpUntil([&] { return m_finished.size() == 40u; }, 5.0)) << m_finished.size();
}

TEST_F(MixerAudioEngineTest, UncachingAPlayingFileLetsItFinish) {
    m_audio->preload("fx-star-update.wav");
    ASSERT_TRUE(m_audio->isCached("fx-star-update.wav"));
    AudioId id = m_audio->playEffect("fx-star-update.wav");
    m_audio->setFinishCallback(id, recordFinish());
    // The cache lets go while the sound still plays. The instance must keep its sound data usable
    // until the end, which still has to be reported.
    m_audio->uncacheAll();
    EXPECT_FALSE(m_audio->isCached("fx-star-update.wav"));
    EXPECT_TRUE(pumpUntil([&] { return !m_finished.empty(); }, 3.0));
}

TEST_F(MixerAudioEngineTest, OnlyOneMixerAtATimeAndEndsQueuedAfterDestructionAreDropped) {
    std::string error;
    // The engine made in SetUp holds the mixer, so a second create returns null and explains
    // itself in the error text.
    EXPECT_FALSE(MixerAudioEngine::create(m_queue, &m_files, &error));
    EXPECT_NE(error.find("already open"), std::string::npos);
    AudioId click = m_audio->playEffect("btn-click.wav");
    m_audio->setFinishCallback(click, recordFinish());
    // Nothing drains the queue during this sleep, so the report of the 0.08 s click stays there.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // its end is now queued
    m_audio.reset();
    // The queued report now runs without its engine: it must notice that and neither touch the
    // engine nor call the callback.
    m_queue.drain();
    EXPECT_TRUE(m_finished.empty());
    // Works again because destroying the first engine released the mixer.
    m_audio = MixerAudioEngine::create(m_queue, &m_files, &error);
    EXPECT_TRUE(m_audio) << error;
}

TEST(AudioBackendTest, EnvironmentChoosesTheBackend) {
    MainThreadQueue queue;
    setenv(AUDIO_BACKEND_ENV, "silent", 1);
    EXPECT_EQ(chooseAudioBackend(), AudioBackend::Silent);
    auto silent = createAudioEngine(chooseAudioBackend(), queue);
    EXPECT_TRUE(dynamic_cast<SilentAudioEngine*>(silent.get()));
    // An unknown value is treated like an unset variable: both choose the mixer.
    setenv(AUDIO_BACKEND_ENV, "loudspeaker", 1);
    EXPECT_EQ(chooseAudioBackend(), AudioBackend::Mixer);
    unsetenv(AUDIO_BACKEND_ENV);
    EXPECT_EQ(chooseAudioBackend(), AudioBackend::Mixer);
    // Set again here because this test does not use the fixture and may run alone under a test
    // filter.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto mixer = createAudioEngine(AudioBackend::Mixer, queue);
    EXPECT_TRUE(dynamic_cast<MixerAudioEngine*>(mixer.get()));
}

TEST(AudioBackendTest, NoDeviceFallsBackToSilence) {
    MainThreadQueue queue;
    // SDL can't open a driver by this name, so creating the mixer fails and the factory must still
    // return a usable engine.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto engine = createAudioEngine(AudioBackend::Mixer, queue);
    EXPECT_TRUE(dynamic_cast<SilentAudioEngine*>(engine.get()));
    // The environment belongs to the whole process, so the working driver is put back for tests
    // that run later.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace engine
