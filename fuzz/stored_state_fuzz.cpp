// Any bytes as the key/value store's file: loading must never crash, and the player state read
// from it must stay within its bounds through a few spins' worth of changes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/storage/KeyValueStore.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"

namespace {

GameSettingsManager& settings() {
    static GameSettingsManager manager = [] {
        GameSettingsData data;
        data.startingCredits = 5000;
        data.validBets = {10000, 20000, 50000, 100000};
        data.betSequenceIncrement = 50000;
        data.allowedBetsCount = {3, 4, 4, 5};
        data.betIncrementAfterLevels = 2;
        return GameSettingsManager(data, SimulationSettings{});
    }();
    return manager;
}

std::filesystem::path folderPath() {
    return std::filesystem::temp_directory_path() /
           ("stored-state-fuzz-" + std::to_string(::getpid()));
}

// Removed when the process ends, so replays and fuzzing runs leave no folder behind; the path
// is worked out again there, not read from a static that may already be gone.
void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folderPath(), ignored);
}

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        std::filesystem::path p = folderPath();
        std::filesystem::create_directories(p);
        std::atexit(removeFolder);
        return p;
    }();
    return path;
}

// The store's values as the game reads them, without writing the file after every change (the
// store still writes once, when it goes): the reading is what is fuzzed, and a write per change
// would make each input take a tenth of a second.
class UnflushedStorage final : public IDataStorageManager {
public:
    explicit UnflushedStorage(engine::KeyValueStore& store) : m_reader(store) {}
    ~UnflushedStorage() = default;
    void storeNow() const override {}
    void saveStringForKey(const std::string& key, const std::string& value) const override {
        m_reader.saveStringForKey(key, value);
    }
    std::string getStringForKey(const std::string& key, const std::string& d) const override {
        return m_reader.getStringForKey(key, d);
    }
    void saveIntegerForKey(const std::string& key, int value) const override {
        m_reader.saveIntegerForKey(key, value);
    }
    int getIntegerForKey(const std::string& key, int d) const override {
        return m_reader.getIntegerForKey(key, d);
    }
    void saveBoolForKey(const std::string& key, bool value) const override {
        m_reader.saveBoolForKey(key, value);
    }
    bool getBoolForKey(const std::string& key, bool d) const override {
        return m_reader.getBoolForKey(key, d);
    }

private:
    UserDefaultsDataStorageManager m_reader;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ec)) {
        std::filesystem::remove_all(entry.path(), ec);  // quarantined copies of earlier inputs
    }
    const std::string path = (folder() / engine::KeyValueStore::FILE_NAME).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::KeyValueStore store(path);
    auto storage = std::make_shared<UnflushedStorage>(store);
    PlayerProgressManager player(settings(), storage, true);
    for (int spin = 0; spin < 5; ++spin) {
        const int bet = player.getPlayerCurrentBet();
        player.changeCreditsBy(-bet, true, false);
        player.addXpForSpin(bet);
        player.addXpForRubies(bet * 3);
        player.changeCreditsBy(static_cast<long long>(bet) * 1000, false, false);
        player.nextValidBet();
    }
    if (player.getCurrentCredits() > PlayerProgressManager::MAX_CREDITS ||
        player.getCurrentStars() > PlayerProgressManager::MAX_STARS ||
        !(player.getCurrentXp() <= PlayerProgressManager::MAX_XP)) {
        __builtin_trap();  // state escaped its bounds
    }
    return 0;
}
