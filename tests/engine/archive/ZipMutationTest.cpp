/*
 * Builds a small archive in memory, overwrites random bytes in it over 300 rounds, and tries to
 * open and extract each result. Whichever stage refuses the archive, the test then checks what is
 * left on disk.
 */
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "engine/archive/ZipArchive.h"
#include "engine/archive/ZipExtractor.h"
#include "tests/support/ZipWriter.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Downloads can arrive damaged: random damage to an archive must give an error or a complete
// extraction, never a crash and never a half-written target.
TEST(ZipMutationTest, DamagedArchivesNeverCrashNorLeaveHalfATarget) {
    test_support::ZipWriter writer;
    writer.addDirectory("gfx/");
    writer.addFile("gfx/reel.png", std::string(3000, 'r'));
    writer.addFile("LevelConfig.json", R"({"Name":"level3"})");
    writer.addFile("sfx/spin.ogg", std::string(500, 's'));
    const std::string good = writer.bytes();

    fs::path root = fs::temp_directory_path() / ("zip-mutation-" + std::to_string(getpid()));
    // Process ids get reused, so a folder from an earlier run may still be here.
    fs::remove_all(root);
    fs::create_directories(root);
    // The fixed seed gives the same damage on every run, so a reported round can be replayed.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        int flips = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < flips; ++i) {
            // Draws may hit one position twice or write back the same value, so a round can leave
            // the archive intact; both outcomes are accepted below.
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        }
        std::string error;
        auto archive = ZipArchive::openMemory(bytes, "damaged.zip", &error);
        if (!archive) {
            EXPECT_NE(error.find("damaged.zip"), std::string::npos) << error;
            continue;
        }
        fs::path target = root / ("t" + std::to_string(round));
        ZipExtractResult result = extractZipArchive(*archive, target.string());
        if (result.ok) {
            EXPECT_TRUE(fs::is_directory(target));
        } else {
            EXPECT_FALSE(fs::exists(target)) << "round " << round << ": " << result.error;
        }
    }
    // Nothing but finished targets: no temporary folders left.
    for (const auto& entry : fs::directory_iterator(root)) {
        // A rfind from position 0 is a starts-with check, matching the names t0 to t299.
        EXPECT_EQ(entry.path().filename().string().rfind("t", 0), 0u) << entry.path();
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace engine
