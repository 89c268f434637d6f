/*
 * Runs the shop's crediting callback on a real progress manager and store file, then reads the
 * file back with fresh objects to prove that the coins were saved. The second block depends on the
 * flush at the end of the first.
 */
#include "game/modules/PurchaseShopCredits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/bridge/HostBridge.h"
#include "engine/storage/KeyValueStore.h"
#include "game/economy/UserDefaultsDataStorageManager.h"

namespace {

// The 5000 starting credits are the base of the stored total: 5000 + 50000 = 55000.
GameSettingsData settingsData() {
    GameSettingsData data;
    data.startingCredits = 5000;
    data.validBets = {10000, 20000, 50000, 100000};
    data.betSequenceIncrement = 50000;
    data.allowedBetsCount = {3, 4, 4, 5};
    data.betIncrementAfterLevels = 2;
    return data;
}

// Bought coins reach the player's stored credits exactly once.
TEST(PurchaseShopCreditsTest, CollectedCoinsAreCreditedOnceAndStored) {
    std::random_device device;
    // The random suffix keeps parallel or repeated runs from sharing a store file.
    const auto folder =
        std::filesystem::temp_directory_path() / ("slots-shop-credits-" + std::to_string(device()));
    std::filesystem::create_directories(folder);
    const std::string storeFile = (folder / "UserDefault.json").string();
    GameSettingsManager settings{settingsData(), SimulationSettings{}};
    {
        engine::KeyValueStore store(storeFile);
        auto storage = std::make_shared<UserDefaultsDataStorageManager>(store);
        PlayerProgressManager player(settings, storage, true);
        const long long before = player.getCurrentCredits();
        std::vector<int> heard;
        auto collect = creditingCollectCallback(player, [&](int coins) { heard.push_back(coins); });
        collect(50000);
        // Zero coins leave the balance alone, but the wrapped callback still hears of them.
        collect(0);
        EXPECT_EQ(player.getCurrentCredits(), before + 50000);
        EXPECT_EQ(heard, (std::vector<int>{50000, 0}));
        store.flush();
    }
    {
        engine::KeyValueStore store(storeFile);
        auto storage = std::make_shared<UserDefaultsDataStorageManager>(store);
        PlayerProgressManager player(settings, storage, true);
        // The balance has to come from the file, since nothing is collected in this block.
        player.configUserFromBackup();
        EXPECT_EQ(player.getCurrentCredits(), 55000);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
