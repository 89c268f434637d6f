/*
 * Runs the same 20,000 paid spins twice, once through runSimulation and once through a
 * hand-written loop over Spinner, GameModeManager and SimulatorOutcomeStorage, and expects equal
 * figures. Both sides start from the same seed, so they draw the same random sequence and can be
 * compared exactly, first combined and then per game mode of the level. The loop starts a spin in
 * the storage, spins, updates the mode, books a trigger and only then closes the spin.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/events/EventDispatcher.h"
#include "game/economy/GameSettingsManager.h"
#include "game/outcome/Simulation.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "tests/support/TestFiles.h"

namespace {

using test_files::readText;

// Compares running totals only: the hand-written driver never calls calculateOutputData, so
// averages, medians and deviations are left out. Exact equality of the double winPerBetSum holds
// because both sides add the same ratios in the same order. A tile or count missing from b makes
// at() throw, which also fails the test.
void expectSameFigures(const SimulatorOutputData& a, const SimulatorOutputData& b) {
    EXPECT_EQ(a.spinsCount, b.spinsCount);
    EXPECT_EQ(a.winCount, b.winCount);
    EXPECT_EQ(a.triggerCount, b.triggerCount);
    EXPECT_EQ(a.totalBet, b.totalBet);
    EXPECT_EQ(a.totalWin, b.totalWin);
    EXPECT_EQ(a.maxWin, b.maxWin);
    EXPECT_EQ(a.winPerBetSum, b.winPerBetSum);
    EXPECT_EQ(a.winResults.sortedWins(), b.winResults.sortedWins());
    for (const auto& [tileId, counts] : a.tileWinResults) {
        for (const auto& [count, result] : counts) {
            EXPECT_EQ(result.hits, b.tileWinResults.at(tileId).at(count).hits)
                << "tile " << tileId << " x" << count;
            EXPECT_EQ(result.credits, b.tileWinResults.at(tileId).at(count).credits);
        }
    }
}

// The simulation takes shortcuts around the engine on its hot path; whatever they are, it must
// book exactly what the plainest driver books: one that updates the game mode manager after
// every spin and plays each paid spin's free spins to the end.
TEST(SimulationDriver, BooksWhatAPlainDriverUpdatingTheModesAfterEverySpinBooks) {
    const std::string levelDir = std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0";
    const GameSettingsManager settings(std::string(SLOTS_SOURCE_DIR) +
                                       "/content/data/GameSettings.json");
    ASSERT_TRUE(settings.isLoaded());
    LevelManager levels;
    engine::json::ConfigReport report(levelDir);
    ASSERT_TRUE(levels.load(readText(levelDir + "/LevelConfig.json"), 0, report))
        << report.toString();
    // The request and the mode manager both take the address of this object, so it has to stay
    // alive through both runs.
    const LevelData& level = levels.getLevelData(0);
    constexpr long long kPaidSpins = 20000;
    constexpr long long kBet = 10000;
    constexpr std::uint32_t kSeed = 99;

    SimulationRequest request;
    request.level = &level;
    request.settings = &settings;
    request.paidSpins = kPaidSpins;
    request.chunkSpins = kPaidSpins;  // one chunk, so one generator sequence
    request.bet = kBet;
    request.seed = kSeed;
    request.threads = 1;
    SimulationResult simulated = runSimulation(request);

    engine::EventDispatcher dispatcher;
    GameModeManager modes(dispatcher);
    SimulatorOutcomeStorage storage;
    Spinner spinner(modes, storage);
    // Must come before the first spin: one extra or missing draw would shift every later result
    // away from the simulated chunk.
    RandomNumberGenerator::seed(chunkSeed(kSeed, 0, 0));
    storage.reset(settings.getStartingCredits(), level);
    modes.setLevelData(&level);
    long long triggers = 0;
    for (long long paid = 0; paid < kPaidSpins; ++paid) {
        // One pass is the paid spin, the further passes are its free spins; a trigger worth 10
        // free spins gives 11 passes, more if they retrigger.
        do {
            storage.spinIsStarting(kBet);
            spinner.spin();
            UpdatedTransitions updated =
                modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
            if (updated.startedTransition) {
                // The loop can only play free spins to the end, so a transition to another mode
                // stops the test here.
                ASSERT_EQ(updated.startedTransition->targetMode, GameMode::FreeSpin);
                storage.addTrigger(updated.startedTransition->targetMode);
                ++triggers;
            }
            storage.spinIsEnded();
        } while (modes.getCurrentGameMode() == GameMode::FreeSpin);
    }
    // With too few triggers the comparison would say little about mode changes.
    ASSERT_GT(triggers, 10);  // the free spins were reached

    EXPECT_EQ(simulated.storage.getTotalTriggerCount(), storage.getTotalTriggerCount());
    expectSameFigures(simulated.storage.getCombinedOutputData(), storage.getCombinedOutputData());
    for (GameMode mode : level.gameModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        expectSameFigures(simulated.storage.getOutputDataPerMode(mode),
                          storage.getOutputDataPerMode(mode));
    }
}

}  // namespace
