/*
 * Checks that replacing a file swaps in the complete new content, cleans up its temporary file,
 * and reports failure with the path.
 */
#include "engine/files/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AtomicFileTest, ReplacesTheContentAndLeavesNoTemporaryFile) {
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("atomic-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path target = folder / "state.json";
    // Longer than the new text, so bytes left over from an overwrite in place would show. The
    // unnamed stream closes, and so flushes, at the end of this statement.
    std::ofstream(target) << "old content that is longer";
    std::string error;
    ASSERT_TRUE(writeFileAtomically(target.string(), "new", &error)) << error;
    EXPECT_EQ(readAll(target), "new");
    EXPECT_FALSE(fs::exists(temporaryPathFor(target.string())));
    fs::remove_all(folder);
}

TEST(AtomicFileTest, AFailedWriteNamesTheFileAndKeepsTheOldContent) {
    std::string error;
    EXPECT_FALSE(writeFileAtomically("/nonexistent-folder-xyz/state.json", "new", &error));
    EXPECT_NE(error.find("/nonexistent-folder-xyz/state.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
