/*
 * Checks that a sound's finish callback is driven by the director's frame steps. A silent WAV of
 * known length is written to the temp directory, a SilentAudioEngine is installed as the shared
 * engine, and the director then advances time by hand, so the test needs no real waiting.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// A mono 16-bit WAV of `seconds` of silence at 8 kHz.
std::string writeSilentWav(const std::filesystem::path& path, double seconds) {
    const std::uint32_t rate = 8000;
    // For 0.1 seconds this gives 800 samples and 1600 data bytes.
    const std::uint32_t samples = static_cast<std::uint32_t>(rate * seconds);
    const std::uint32_t dataBytes = samples * 2;
    std::ofstream file(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 36 bytes of remaining headers plus the
    // samples.
    u32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    file.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i) {
        u16(0);
    }
    return path.string();
}

TEST(DirectorAudio, FrameStepsReportFinishedSoundsOnTheMainThread) {
    const auto wav = std::filesystem::temp_directory_path() / "director_audio_test.wav";
    writeSilentWav(wav, 0.1);
    engine::AudioEngine::setInstance(std::make_unique<engine::SilentAudioEngine>());
    engine::Director director;
    director.runWithScene(engine::Scene::create());
    director.startAnimation();

    int finished = 0;
    const engine::AudioId id = engine::AudioEngine::getInstance().playEffect(wav.string());
    ASSERT_NE(id, engine::INVALID_AUDIO_ID);
    engine::AudioEngine::getInstance().setFinishCallback(
        id, [&](engine::AudioId, const std::string&) { ++finished; });
    director.step(0.05f);
    EXPECT_EQ(finished, 0);
    // The total is now 0.11 seconds, past the 0.1 second sound; the first step stopped at 0.05.
    director.step(0.06f);
    EXPECT_EQ(finished, 1);
    // A long extra step shows that the callback is not repeated.
    director.step(0.5f);
    EXPECT_EQ(finished, 1);
    std::filesystem::remove(wav);
}

}  // namespace
