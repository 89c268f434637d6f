// Damaged files and stored state, mutated at random from good ones: every variant either
// loads or is refused with messages, never crashes (run under the sanitizers).
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "tests/support/StorageDoubles.h"

namespace {

// Makes one to four random edits and returns the damaged copy. The result may be empty, and may
// even equal the input when a byte is replaced by itself. The loop ends early once the text is
// empty, because the modulo by its size would then divide by zero.
std::string mutate(const std::string& text, std::mt19937& generator) {
    std::string out = text;
    std::uniform_int_distribution<int> kind(0, 3);
    const int edits = 1 + static_cast<int>(generator() % 4);
    for (int e = 0; e < edits && !out.empty(); ++e) {
        const std::size_t at = generator() % out.size();
        switch (kind(generator)) {
            case 0:
                // A count that runs past the end is cut by erase, so the position near the end
                // needs no check.
                out.erase(at, 1 + generator() % 8);
                break;
            case 1:
                // The literal holds exactly 20 characters; the modulo must change with it.
                out.insert(at, 1, "{}[]\",:-0123456789.e"[generator() % 20]);
                break;
            case 2:
                out[at] = static_cast<char>(generator() % 256);
                break;
            default:
                out.resize(at);  // truncated
        }
    }
    return out;
}

// A store that keeps values in memory; a bad stored value is as likely as a good one.
using storage_doubles::MemoryStorage;

TEST(BrokenInput, MutatedSettingsFilesLoadOrAreRefusedWithAMessage) {
    std::ifstream file(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json");
    std::stringstream good;
    good << file.rdbuf();
    // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 generator(2024);
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        // A new manager each time, so values accepted from one variant cannot hide the effect of
        // the next.
        GameSettingsManager manager(GameSettingsData{}, SimulationSettings{});
        engine::json::ConfigReport report("GameSettings.json");
        if (!manager.loadFromText(mutate(good.str(), generator), report)) {
            ++refused;
            ASSERT_FALSE(report.errors().empty());
        }
        // Whatever happened, the economy answers.
        for (int star = 0; star < 30; ++star) {
            ASSERT_FALSE(manager.getValidBetsForPlayerStarLevel(star).empty());
            manager.getXpLimitForStar(star);
        }
    }
    // Guards the test itself: if the edits did too little damage, the refusal path would hardly be
    // exercised.
    EXPECT_GT(refused, 1000);
}

TEST(BrokenInput, MutatedStoredPlayerStateIsReadSafely) {
    GameSettingsManager settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json");
    ASSERT_TRUE(settings.isLoaded());
    auto storage = std::make_shared<MemoryStorage>();
    const std::map<std::string, std::string> good = {
        {"player_credits_key", "123456"},
        {"player_xp_key", "12.500000"},
        {"player_stars_key", "3"},
        {"player_bet_key", "2"},
        {"player_total_sessions", "4"},
        {"player_total_spins", "99"},
        {"player_arrays", R"({"purchases":["a","b"]})"}};
    std::mt19937 generator(7);
    for (int i = 0; i < 2000; ++i) {
        // Starts again from the good values, since the previous player shared this storage and may
        // have written to it.
        storage->values = good;
        for (auto& [key, value] : storage->values) {
            if (generator() % 2 == 0) {
                value = mutate(value, generator);
            }
        }
        PlayerProgressManager player(settings, storage, true);
        const int index = player.getPlayerCurrentBetIndex();
        // Whatever index was stored, the one in use must point into the ladder of the star level
        // in use.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(player.getValidBetsForPlayer().size()));
        ASSERT_GE(player.getCurrentStars(), 0);
        // Also fails for a stored NaN, as any comparison with NaN is false.
        ASSERT_GE(player.getCurrentXp(), 0.0f);
        player.addXp(100.0f);  // and play on
    }
}

}  // namespace
