/*
 * Drives the silent audio engine by hand: tests start sounds, move its clock with advance() and
 * look at states, positions and the finish callbacks collected by the fixture. No real time
 * passes, so a clip ends exactly when the summed steps reach the length read from its WAV header.
 * The last part checks that header reader by itself, with headers built in memory and sizes passed
 * separately.
 */
#include "engine/audio/SilentAudioEngine.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/WavInfo.h"
#include "engine/files/FileUtils.h"

namespace engine {
namespace {

class SilentAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override { m_files.setSearchPaths({SLOTS_TEST_DATA_DIR}); }

    FileUtils m_files;
    // Takes the address of m_files, which therefore has to be declared first: it is built before
    // the engine and destroyed after it.
    SilentAudioEngine m_audio{&m_files};
    std::vector<std::pair<AudioId, std::string>> m_finished;

    // The callback captures the fixture, so it may only run while the test object lives.
    AudioFinishCallback recordFinish() {
        return [this](AudioId id, const std::string& file) { m_finished.emplace_back(id, file); };
    }
};

TEST_F(SilentAudioEngineTest, ClipLengthComesFromTheWavHeader) {
    AudioId click = m_audio.playEffect("btn-click.wav");
    AudioId spin = m_audio.playMusic("reel-spin.wav", false);
    EXPECT_NEAR(m_audio.getDuration(click), 0.25f, 1e-4);
    EXPECT_NEAR(m_audio.getDuration(spin), 2.0f, 1e-4);
    // An unknown id gives exactly -1, which can't be mistaken for the length of a real clip.
    EXPECT_EQ(m_audio.getDuration(INVALID_AUDIO_ID), -1.0f);
}

TEST_F(SilentAudioEngineTest, FinishFiresOnceWhenAdvancePassesTheLength) {
    AudioId click = m_audio.playEffect("btn-click.wav");
    ASSERT_NE(click, INVALID_AUDIO_ID);
    m_audio.setFinishCallback(click, recordFinish());
    // Two steps of 0.1 reach 0.2 s, still short of the 0.25 s clip; the third reaches 0.3 s and
    // ends it.
    m_audio.advance(0.1f);
    m_audio.advance(0.1f);
    EXPECT_TRUE(m_finished.empty());
    EXPECT_EQ(m_audio.getState(click), AudioState::Playing);
    EXPECT_NEAR(m_audio.getCurrentTime(click), 0.2f, 1e-5);
    m_audio.advance(0.1f);
    ASSERT_EQ(m_finished.size(), 1u);
    EXPECT_EQ(m_finished[0].first, click);
    // The callback receives the resolved full path, not the short name given to playEffect.
    EXPECT_EQ(m_finished[0].second, m_files.fullPathForFilename("btn-click.wav"));
    EXPECT_EQ(m_audio.getState(click), AudioState::Invalid);
    // The id is already forgotten, so more time must not report the same end again.
    m_audio.advance(1.0f);
    EXPECT_EQ(m_finished.size(), 1u);
}

TEST_F(SilentAudioEngineTest, FilesWithoutAReadableLengthFinishAtTheNextAdvance) {
    AudioId popup = m_audio.playEffect("fx-popup.ogg");
    ASSERT_NE(popup, INVALID_AUDIO_ID);
    m_audio.setFinishCallback(popup, recordFinish());
    EXPECT_TRUE(m_finished.empty());  // never from inside play
    // Even a step of zero seconds is enough, because a sound without a known length counts as
    // finished at the next advance.
    m_audio.advance(0.0f);
    EXPECT_EQ(m_finished.size(), 1u);
}

TEST_F(SilentAudioEngineTest, PausedInstancesDoNotAdvanceAndLoopsNeverFinish) {
    AudioId click = m_audio.playEffect("btn-click.wav");
    AudioId music = m_audio.playMusic("reel-spin.wav", true);
    m_audio.setFinishCallback(click, recordFinish());
    m_audio.setFinishCallback(music, recordFinish());
    EXPECT_TRUE(m_audio.pause(click));
    EXPECT_EQ(m_audio.getState(click), AudioState::Paused);
    // Five seconds would end the 0.25 s click many times over if the pause did not hold its
    // position.
    m_audio.advance(5.0f);
    EXPECT_TRUE(m_finished.empty());
    EXPECT_NEAR(m_audio.getCurrentTime(music), 1.0f, 1e-4);  // 5 s into a 2 s loop
    EXPECT_TRUE(m_audio.resume(click));
    EXPECT_FALSE(m_audio.resume(click));  // not paused any more
    // The click was paused at position 0, so 0.3 s after resuming takes it past 0.25 s, while the
    // loop plays on.
    m_audio.advance(0.3f);
    ASSERT_EQ(m_finished.size(), 1u);
    EXPECT_EQ(m_finished[0].first, click);
    EXPECT_EQ(m_audio.getState(music), AudioState::Playing);
}

TEST_F(SilentAudioEngineTest, PauseAllAndResumeAllCoverEveryInstance) {
    AudioId a = m_audio.playEffect("btn-click.wav");
    AudioId b = m_audio.playMusic("reel-spin.wav");
    m_audio.pauseAll();
    EXPECT_EQ(m_audio.getState(a), AudioState::Paused);
    EXPECT_EQ(m_audio.getState(b), AudioState::Paused);
    m_audio.resumeAll();
    EXPECT_EQ(m_audio.getState(a), AudioState::Playing);
    EXPECT_EQ(m_audio.getState(b), AudioState::Playing);
}

TEST_F(SilentAudioEngineTest, StoppingForgetsWithoutFinishing) {
    AudioId a = m_audio.playEffect("btn-click.wav");
    AudioId b = m_audio.playMusic("reel-spin.wav");
    m_audio.setFinishCallback(a, recordFinish());
    EXPECT_TRUE(m_audio.stop(a));
    // Stopping drops the instance at once, so a second stop, or a pause, finds nothing and returns
    // false.
    EXPECT_FALSE(m_audio.stop(a));
    EXPECT_FALSE(m_audio.pause(a));
    m_audio.stopAll();
    EXPECT_EQ(m_audio.getState(b), AudioState::Invalid);
    // Longer than either file: a stopped sound that was still tracked would report its end here.
    m_audio.advance(10.0f);
    EXPECT_TRUE(m_finished.empty());
    EXPECT_EQ(m_audio.getInstanceCount(), 0u);
}

TEST_F(SilentAudioEngineTest, MissingFilesPlayNothing) {
    EXPECT_EQ(m_audio.playEffect("no-such-sound.ogg"), INVALID_AUDIO_ID);
    EXPECT_EQ(m_audio.playEffect(""), INVALID_AUDIO_ID);
    EXPECT_EQ(m_audio.getInstanceCount(), 0u);
}

TEST_F(SilentAudioEngineTest, VolumesAreClampedPerInstanceAndPerChannel) {
    // The requested volume of 1.7 is cut to 1.0. The other values used here are exact in binary
    // floating point, so plain equality works.
    AudioId a = m_audio.playEffect("btn-click.wav", false, 1.7f);
    EXPECT_EQ(m_audio.getVolume(a), 1.0f);
    EXPECT_TRUE(m_audio.setVolume(a, 0.25f));
    EXPECT_EQ(m_audio.getVolume(a), 0.25f);
    EXPECT_FALSE(m_audio.setVolume(INVALID_AUDIO_ID, 0.5f));
    // The lower bound is 0, so -3 becomes silence, and setting one channel leaves the other alone.
    m_audio.setChannelVolume(AudioChannel::Music, -3.0f);
    m_audio.setChannelVolume(AudioChannel::Effect, 0.5f);
    EXPECT_EQ(m_audio.getChannelVolume(AudioChannel::Music), 0.0f);
    EXPECT_EQ(m_audio.getChannelVolume(AudioChannel::Effect), 0.5f);
}

TEST_F(SilentAudioEngineTest, PreloadReportsAndUncacheForgets) {
    std::vector<bool> results;
    m_audio.preload("btn-click.wav", [&](bool ok) { results.push_back(ok); });
    m_audio.preload("missing.wav", [&](bool ok) { results.push_back(ok); });
    // Both callbacks have run by the time preload returns, in call order, and a missing file is
    // reported as false; no advance is needed.
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_TRUE(m_audio.isCached("btn-click.wav"));
    m_audio.uncache("btn-click.wav");
    EXPECT_FALSE(m_audio.isCached("btn-click.wav"));
    m_audio.preload("reel-spin.wav");
    m_audio.uncacheAll();
    EXPECT_FALSE(m_audio.isCached("reel-spin.wav"));
}

// Callbacks may start and stop sounds; a sound started from a callback does not advance in
// the same step.
TEST_F(SilentAudioEngineTest, FinishCallbacksMayPlayAndStopOtherSounds) {
    // Neither file has a readable length, so both sounds end in the first advance. The callback of
    // the first one then changes the set of instances while ends are still being reported, which
    // the engine's loop has to survive.
    AudioId first = m_audio.playEffect("fx-popup.ogg");
    AudioId second = m_audio.playEffect("fx-popup.ogg");
    AudioId started = INVALID_AUDIO_ID;
    int calls = 0;
    m_audio.setFinishCallback(first, [&](AudioId, const std::string&) {
        ++calls;
        started = m_audio.playEffect("fx-popup.ogg");
        m_audio.stop(second);  // already finished in this step: reported anyway, once
    });
    m_audio.setFinishCallback(second, [&](AudioId, const std::string&) { ++calls; });
    m_audio.advance(0.016f);
    EXPECT_EQ(calls, 2);
    // Had the new sound taken part in the step that created it, it would have ended already, as it
    // too has no readable length. It ends in the second step instead.
    EXPECT_EQ(m_audio.getState(started), AudioState::Playing);
    m_audio.advance(0.016f);
    EXPECT_EQ(m_audio.getState(started), AudioState::Invalid);
}

TEST_F(SilentAudioEngineTest, IdsAreDistinct) {
    AudioId a = m_audio.playEffect("fx-popup.ogg");
    AudioId b = m_audio.playEffect("fx-popup.ogg");
    EXPECT_NE(a, b);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
}

TEST(AudioEngineTest, TheProcessWidePlayerIsSilentUntilReplaced) {
    IAudioEngine& player = AudioEngine::getInstance();
    // The pointer form of dynamic_cast gives null for another type instead of throwing. The check
    // holds only as long as nothing earlier in the process has replaced the player.
    EXPECT_NE(dynamic_cast<SilentAudioEngine*>(&player), nullptr);
}

// One row for the header reader. The file size is kept apart from the bytes because the rows hold
// only headers, with no samples behind them. The name becomes part of the test name, so it must be
// unique and made of letters, digits or underscores.
struct WavCase {
    const char* name;
    std::string bytes;
    std::size_t fileSize;
    double expected;  // -1: not a WAV
};

// Writes the lowest byte first, as RIFF files store numbers: 16000 is 0x3E80 and becomes 80 3E 00
// 00.
std::string le32(std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// Builds a header of 44 bytes: 12 for RIFF, 24 for the fmt chunk and 8 for the data chunk's head.
// An extra chunk goes in before fmt. The literals with zero bytes need their explicit length of 4,
// as they would otherwise end at the first zero.
std::string wav(std::uint32_t byteRate, std::uint32_t dataSize, const std::string& extra = "") {
    std::string fmt = "fmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(8000) +
                      le32(byteRate) + std::string("\x02\x00\x10\x00", 4);
    return "RIFF" + le32(36 + dataSize) + "WAVE" + extra + fmt + "data" + le32(dataSize);
}

class WavInfoTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavInfoTest, ReadsTheLengthOrRefuses) {
    auto duration = wavDurationSeconds(GetParam().bytes, GetParam().fileSize);
    // A negative expectation marks input that must give an empty result rather than a length of
    // zero.
    if (GetParam().expected < 0) {
        EXPECT_FALSE(duration);
    } else {
        ASSERT_TRUE(duration);
        EXPECT_NEAR(*duration, GetParam().expected, 1e-9);
    }
}

// The length is data bytes divided by byte rate: 32000 / 16000 = 2 s. The LIST chunk declares 3
// bytes but takes 4, since chunks are padded to even sizes, so it adds 12 bytes and the header
// grows to 56. In TruncatedData the header promises 32000 bytes but the file has room for 8000,
// giving 0.5 s. A zero byte rate must be refused before the division. The size 0xffffffff would
// wrap a 32-bit offset, so the reader must not loop or step backwards on it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavInfoTest,
    ::testing::Values(WavCase{"Plain", wav(16000, 32000), 44 + 32000, 2.0},
                      WavCase{"OddListChunkFirst",
                              wav(16000, 16000, "LIST" + le32(3) + "abc" + '\0'), 56 + 16000, 1.0},
                      WavCase{"TruncatedData", wav(16000, 32000), 44 + 8000, 0.5},
                      WavCase{"ZeroByteRate", wav(0, 32000), 44 + 32000, -1},
                      WavCase{"NotRiff", "OggS" + std::string(40, '\0'), 44, -1},
                      WavCase{"TooShort", "RIFF", 4, -1},
                      WavCase{"HugeChunkSize",
                              "RIFF" + le32(0) + "WAVE" + "JUNK" + le32(0xffffffffu), 20, -1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
