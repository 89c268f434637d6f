// The round goes to the player's store in the same write as the spin's coins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"

namespace {

namespace fs = std::filesystem;

// Checks when a round's text reaches the disk, by comparing what a live PlayerProgressManager
// holds with what a second reader finds in the file. StoreOnDisk owns a temporary folder for the
// length of the test, and the managers write through one KeyValueStore on its path. Changes made
// inside a BatchedBackup must stay off the disk until it goes out of scope.
struct StoreOnDisk {
    StoreOnDisk() {
        // The process id keeps test processes running side by side out of each other's folder.
        // Anything left under that name is removed first.
        folder = fs::temp_directory_path() / ("slots-round-write-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / engine::KeyValueStore::FILE_NAME).string();
    }
    ~StoreOnDisk() { fs::remove_all(folder); }
    // What a process started now would read.
    std::string onDisk(const std::string& key) const {
        // Opens a new store on each call, so the answer comes from the file and not from the
        // memory of the store under test.
        engine::KeyValueStore reader(path);
        return reader.getStringForKey(key, "<absent>");
    }
    fs::path folder;
    std::string path;
};

TEST(RoundWriteTest, TheRoundReachesTheDiskWithTheSpinsCoinsAndNotBefore) {
    StoreOnDisk disk;
    const GameSettingsManager settings(std::string(SLOTS_SOURCE_DIR) +
                                       "/content/data/GameSettings.json");
    engine::KeyValueStore store(disk.path);
    PlayerProgressManager player(settings, std::make_shared<UserDefaultsDataStorageManager>(store),
                                 true);
    // Writes the starting credits, so that creditsBefore below is a number and not the absent
    // marker.
    player.backupUser();
    const std::string key = PlayerProgressManager::roundStateKey(2);
    EXPECT_EQ(key, "player_round_level2");
    EXPECT_EQ(disk.onDisk(key), "<absent>") << "no round was ever set";
    EXPECT_EQ(player.getRoundState(2), "") << "an absent key is no round";
    const std::string creditsBefore = disk.onDisk(PlayerProgressManager::CREDITS_KEY);

    {
        // The scope holds back even the first credit change, though later calls outside it need no
        // more than a backup.
        PlayerProgressManager::BatchedBackup oneWrite(player);
        player.changeCreditsBy(-100, true, true);
        player.setRoundState(2, "{\"mode\":\"FreeSpin\"}");
        player.changeCreditsBy(250, false, false);
        EXPECT_EQ(disk.onDisk(PlayerProgressManager::CREDITS_KEY), creditsBefore);
        EXPECT_EQ(disk.onDisk(key), "<absent>");
    }
    // Both changes arrive together: -100 and +250 make 150 more than before.
    EXPECT_EQ(disk.onDisk(PlayerProgressManager::CREDITS_KEY),
              std::to_string(std::stoll(creditsBefore) + 150));
    EXPECT_EQ(disk.onDisk(key), "{\"mode\":\"FreeSpin\"}");

    // The round ends: the key holds the empty text, which reads as no round.
    player.setRoundState(2, "");
    player.backupUser();
    // The key stays in the file with no text, which differs from a key never written.
    EXPECT_EQ(disk.onDisk(key), "");
    EXPECT_EQ(disk.onDisk(PlayerProgressManager::roundStateKey(0)), "<absent>")
        << "other levels are not written";

    // A manager made later reads the level's round from the store.
    player.setRoundState(3, "{\"mode\":\"Default\"}");
    player.backupUser();
    PlayerProgressManager later(settings, std::make_shared<UserDefaultsDataStorageManager>(store),
                                true);
    EXPECT_EQ(later.getRoundState(3), "{\"mode\":\"Default\"}");
    EXPECT_EQ(later.getRoundState(2), "");
}

}  // namespace
