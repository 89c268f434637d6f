// Any bytes as the settings file: loading must never crash, and whatever it loads must answer
// every economy question for star levels from 0 to far beyond play without crashing or
// building a ladder larger than the bet count limit.
#include <cstdint>
#include <string>

#include "game/economy/GameSettingsManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameSettingsManager manager(GameSettingsData{}, SimulationSettings{});
    engine::json::ConfigReport report("GameSettings.json");
    const bool loaded = manager.loadFromText(text, report);
    if (!loaded && report.errors().empty()) {
        __builtin_trap();  // refused without saying why
    }
    for (int star : {0, 1, 2, 9, 10, 100, 100000, 1000000, 2147483647}) {
        const auto bets = manager.getValidBetsForPlayerStarLevel(star);
        if (bets.empty() || bets.size() > GameSettingsManager::MAX_BET_COUNT) {
            __builtin_trap();
        }
        (void)manager.getMaxBetForStars(star);
        (void)manager.getXpLimitForStar(star);
        (void)manager.getMaxBetBelow(bets.back(), star);
    }
    (void)manager.getStartingBetIndex();
    return 0;
}
