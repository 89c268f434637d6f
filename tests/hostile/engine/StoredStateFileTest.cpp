// The key/value store's file may be anything a user or a broken disk leaves there.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/storage/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

class StoredStateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("hostile-store-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_path = (m_folder / engine::KeyValueStore::FILE_NAME).string();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
    std::string m_path;
};

TEST_F(StoredStateFileTest, AFolderInPlaceOfTheFileIsLeftAloneAndNeverOverwritten) {
    fs::create_directories(fs::path(m_path) / "inside");
    engine::KeyValueStore store(m_path);
    EXPECT_FALSE(store.hasKey("player_credits_key"));
    store.setStringForKey("player_credits_key", "10");
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(fs::is_directory(fs::path(m_path) / "inside"));
}

TEST_F(StoredStateFileTest, ADeviceInPlaceOfTheFileIsNotRead) {
    fs::create_symlink("/dev/zero", m_path);
    engine::KeyValueStore store(m_path);  // must return: /dev/zero never ends
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_FALSE(store.flush());
}

// Stored values whose type has no text form read as their JSON text, so the reader sees that
// something other than a number was stored instead of an empty text that looks unset.
TEST_F(StoredStateFileTest, NonTextValuesReadAsTheirJsonText) {
    struct Case {
        const char* stored;
        const char* text;
    };
    const Case cases[] = {{"null", "null"},   {"{\"a\":1}", "{\"a\":1}"},
                          {"[1,2]", "[1,2]"}, {"\"12\"", "12"},
                          {"12", "12"},       {"true", "true"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::ofstream(m_path, std::ios::trunc) << "{\"player_credits_key\":" << c.stored << "}";
        engine::KeyValueStore store(m_path);
        EXPECT_EQ(store.getStringForKey("player_credits_key", "missing"), c.text);
    }
}

}  // namespace
