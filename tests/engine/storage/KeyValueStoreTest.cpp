/*
 * Checks a key-value store kept in one file: typed values, conversions, deletion, flushing and
 * recovery from damaged content. A test gets its own empty folder, and persistence is proved by
 * letting one store go out of scope and opening a second on the same path. Damaged bytes are
 * written before a store is opened, because opening is the moment the file is read, set aside if
 * unreadable, and reported.
 */
#include "engine/storage/KeyValueStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = test_files::folderForTest("kvstore");
        // Also wiped before the test: a run that was killed never reached TearDown, and its
        // leftover files would be loaded or counted here.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_path = (m_folder / KeyValueStore::FILE_NAME).string();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void writeRaw(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }
    // A file that cannot be opened reads as an empty string, the same as an empty file, so callers
    // check existence separately.
    std::string readRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Directory order is unspecified, so callers may rely on the number of paths and on the set of
    // contents, not on which comes first.
    std::vector<std::string> quarantinedFiles() {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    fs::path m_folder;
    std::string m_path;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAReloadWithTheirTypes) {
    {
        KeyValueStore store(m_path);
        store.setBoolForKey("flag", true);
        store.setIntegerForKey("count", -7);
        // 0.3 has no exact binary form and the double below needs more bits than a float holds, so
        // the exact comparisons after the reload fail if any digit is lost in the file.
        store.setFloatForKey("volume", 0.3f);
        store.setDoubleForKey("install_time", 1766500000.25);
        store.setStringForKey("player_xp_key", "12.500000");
        store.setStringForKey("empty", "");
        ASSERT_TRUE(store.flush());
    }
    KeyValueStore store(m_path);
    EXPECT_TRUE(store.getBoolForKey("flag", false));
    EXPECT_EQ(store.getIntegerForKey("count", 0), -7);
    EXPECT_EQ(store.getFloatForKey("volume", 0.0f), 0.3f);
    EXPECT_EQ(store.getDoubleForKey("install_time", 0.0), 1766500000.25);
    EXPECT_EQ(store.getStringForKey("player_xp_key", "x"), "12.500000");
    // An empty string is a stored value, not an absent one: the key exists and the default is not
    // used.
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getStringForKey("empty", "default"), "");
    EXPECT_TRUE(store.getQuarantinedFilePath().empty());
}

TEST_F(KeyValueStoreTest, MissingKeysGiveDefaultsAndOtherTypesConvert) {
    KeyValueStore store(m_path);
    EXPECT_EQ(store.getIntegerForKey("absent", 42), 42);
    EXPECT_EQ(store.getStringForKey("absent", "d"), "d");
    EXPECT_FALSE(store.hasKey("absent"));
    store.setStringForKey("n", "12");
    EXPECT_EQ(store.getIntegerForKey("n", 0), 12);
    store.setIntegerForKey("i", 5);
    EXPECT_EQ(store.getStringForKey("i", ""), "5");
    EXPECT_TRUE(store.getBoolForKey("i", false));
}

TEST_F(KeyValueStoreTest, DeletedKeysStayDeletedAfterFlush) {
    {
        KeyValueStore store(m_path);
        store.setIntegerForKey("a", 1);
        store.setIntegerForKey("b", 2);
        // This flush puts "a" on disk first, so the deletion has to reach the file and not just
        // the values in memory.
        ASSERT_TRUE(store.flush());
        store.deleteValueForKey("a");
        EXPECT_FALSE(store.hasKey("a"));
        ASSERT_TRUE(store.flush());
    }
    KeyValueStore store(m_path);
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getIntegerForKey("b", 0), 2);
}

TEST_F(KeyValueStoreTest, FlushWithoutChangesLeavesTheFileAlone) {
    KeyValueStore store(m_path);
    store.setIntegerForKey("k", 1);
    ASSERT_TRUE(store.flush());
    // The removed file serves as a probe: a flush that writes brings it back, one that skips the
    // write leaves it missing and still returns true.
    fs::remove(m_path);
    store.setIntegerForKey("k", 1);  // same value: nothing changed
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(fs::exists(m_path));
    store.setIntegerForKey("k", 2);
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(fs::exists(m_path));
}

TEST_F(KeyValueStoreTest, UnflushedChangesAreWrittenOnDestruction) {
    { KeyValueStore(m_path).setStringForKey("k", "v"); }
    // The temporary store above died at the end of its statement, so its value was already on disk
    // when this one opens.
    EXPECT_EQ(KeyValueStore(m_path).getStringForKey("k", ""), "v");
}

TEST_F(KeyValueStoreTest, FlushIntoAMissingFolderFailsAndKeepsTheValuesInMemory) {
    KeyValueStore store((m_folder / "no-such-folder" / "store.json").string());
    store.setIntegerForKey("k", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.getIntegerForKey("k", 0), 3);
}

class DamagedStoreTest : public KeyValueStoreTest,
                         public ::testing::WithParamInterface<std::string> {};

// Stderr is captured across both opens, so the single expected line also proves that the reload
// finds an intact file and stays silent.
TEST_P(DamagedStoreTest, IsReportedOnceKeptAsideAndTreatedAsEmpty) {
    const std::string damaged = GetParam();
    writeRaw(damaged);
    ::testing::internal::CaptureStderr();
    std::string quarantined;
    {
        KeyValueStore store(m_path);
        quarantined = store.getQuarantinedFilePath();
        EXPECT_FALSE(store.hasKey("player_credits_key"));
        // Writing after the damage must create a fresh file at the original path, separate from
        // the copy set aside.
        store.setStringForKey("player_credits_key", "100");
        ASSERT_TRUE(store.flush());
    }
    KeyValueStore reloaded(m_path);
    std::string log = ::testing::internal::GetCapturedStderr();

    ASSERT_FALSE(quarantined.empty());
    EXPECT_EQ(readRaw(quarantined), damaged);  // kept byte for byte
    EXPECT_EQ(quarantinedFiles().size(), 1u);
    EXPECT_EQ(reloaded.getStringForKey("player_credits_key", ""), "100");
    EXPECT_TRUE(reloaded.getQuarantinedFilePath().empty());
    // One line, naming the damaged file.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(m_path), std::string::npos) << log;
}

// The zero bytes need the explicit length 4, since a plain C string would end at the first one and
// repeat the empty case. "[1,2,3]" is well-formed JSON but holds no keys, so it counts as damage
// too.
INSTANTIATE_TEST_SUITE_P(Table, DamagedStoreTest,
                         ::testing::Values(std::string("{\"player_credits_key\":\"10"),
                                           std::string("{\"a\":1,\"b\""), std::string(""),
                                           std::string("\x00\x00\x00\x00", 4),
                                           std::string("[1,2,3]"), std::string("garbage")));

TEST_F(KeyValueStoreTest, ASecondDamagedFileDoesNotOverwriteTheFirstOneKeptAside) {
    writeRaw("first damage");
    { KeyValueStore store(m_path); }
    writeRaw("second damage");
    ::testing::internal::CaptureStderr();
    { KeyValueStore store(m_path); }
    ::testing::internal::GetCapturedStderr();
    auto kept = quarantinedFiles();
    ASSERT_EQ(kept.size(), 2u);
    // Compared as a set because either file may be listed first.
    std::set<std::string> contents{readRaw(kept[0]), readRaw(kept[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"first damage", "second damage"}));
}

}  // namespace
}  // namespace engine
