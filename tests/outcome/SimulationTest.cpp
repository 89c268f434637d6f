#include "game/outcome/Simulation.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "game/bonus/BonusGamesManager.h"
#include "game/outcome/Logger.h"
#include "game/slot/LevelManager.h"
#include "tests/support/TestFiles.h"

namespace {

using test_files::readText;

class SimulationTest : public ::testing::Test {
protected:
    void load(const std::string& levelDir) {
        const std::string path = levelDir + "/LevelConfig.json";
        engine::json::ConfigReport report(path);
        ASSERT_TRUE(levels.load(readText(path), 0, report)) << report.toString();
        std::vector<std::string> errors;
        bonus.loadForLevel(levels.getLevelData(0), levelDir + "/", 0, errors);
        ASSERT_TRUE(errors.empty()) << errors.front();
        request.level = &levels.getLevelData(0);
        request.settings = &settings;
        request.magiLairData = bonus.getMagiLairData(0);
        request.pickAnObjectData = bonus.getPickAnObjectData(0);
        request.bet = 10000;
        request.seed = 1234;
    }

    static std::string reportOf(SimulationResult& result, const GameSettingsManager& settings) {
        Logger logger("unused");
        logger.displayReport(result.storage, *result.progress, settings, false, false);
        return logger.getReport();
    }

    GameSettingsManager settings{std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json"};
    LevelManager levels;
    BonusGamesManager bonus;
    SimulationRequest request;
};

TEST_F(SimulationTest, SameSeedGivesTheSameReportForOneAndEightThreads) {
    load(std::string(SLOTS_TEST_DATA_DIR) + "/bonuslevel");
    request.paidSpins = 30000;
    request.chunkSpins = 1500;
    request.threads = 1;
    SimulationResult one = runSimulation(request);
    request.threads = 8;
    SimulationResult eight = runSimulation(request);
    EXPECT_EQ(reportOf(one, settings), reportOf(eight, settings));
    EXPECT_EQ(one.rounds.sum, eight.rounds.sum);
    request.seed = 1235;
    SimulationResult other = runSimulation(request);
    EXPECT_NE(reportOf(other, settings), reportOf(one, settings));
}

// Every thread holds a whole engine, so the thread count is capped to keep memory bounded;
// the figures stay those of one thread.
TEST_F(SimulationTest, MoreThreadsThanTheCapUseTheCapAndGiveTheSameReport) {
    load(std::string(SLOTS_TEST_DATA_DIR) + "/bonuslevel");
    request.chunkSpins = 20;
    request.paidSpins = 20 * (SimulationRequest::MAX_THREADS + 40);
    request.threads = 1;
    SimulationResult one = runSimulation(request);
    request.threads = 1000;
    SimulationResult many = runSimulation(request);
    EXPECT_EQ(many.threads, SimulationRequest::MAX_THREADS);
    EXPECT_EQ(one.threads, 1);
    EXPECT_EQ(reportOf(one, settings), reportOf(many, settings));
    EXPECT_EQ(one.rounds.sum, many.rounds.sum);
}

TEST_F(SimulationTest, ProgressReportsEverySpinAndTheRunningReturn) {
    load(std::string(SLOTS_TEST_DATA_DIR) + "/bonuslevel");
    request.paidSpins = 20000;
    request.chunkSpins = 1000;
    request.threads = 4;
    std::vector<SimulationProgress> reports;
    SimulationResult result = runSimulation(
        request, [&](const SimulationProgress& p) { reports.push_back(p); }, 0.0);
    ASSERT_FALSE(reports.empty());
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].spinsDone, reports[i - 1].spinsDone);
    }
    EXPECT_EQ(reports.back().spinsDone, result.storage.getSpinsCount());
    EXPECT_EQ(reports.back().paidSpinsDone, 20000);
    EXPECT_DOUBLE_EQ(reports.back().runningRtp, result.storage.getRtpInPercents());
}

TEST_F(SimulationTest, PaidSpinsCostTheBetAndFeaturesArePlayedToTheEnd) {
    load(std::string(SLOTS_TEST_DATA_DIR) + "/bonuslevel");
    request.paidSpins = 20000;
    request.threads = 4;
    request.chunkSpins = 3000;
    SimulationResult result = runSimulation(request);
    const auto& combined = result.storage.getCombinedOutputData();
    const auto& base = result.storage.getOutputDataPerMode(GameMode::Default);
    const auto& free = result.storage.getOutputDataPerMode(GameMode::FreeSpin);
    const auto& bonusGame = result.storage.getOutputDataPerMode(GameMode::BonusGame);
    EXPECT_EQ(result.paidSpins, 20000);
    EXPECT_EQ(base.spinsCount, 20000);
    EXPECT_EQ(combined.totalBet, 20000LL * 10000);
    EXPECT_EQ(combined.spinsCount, base.spinsCount + free.spinsCount);
    // Every free-spin round ran its eight spins (retriggers add more).
    const long long freeRounds = free.triggerCount;
    ASSERT_GT(freeRounds, 0);
    EXPECT_GE(free.spinsCount, 8 * freeRounds);
    // Both bonus games were played and booked without a bet in the combined figures.
    EXPECT_GT(bonusGame.triggerCount, 0);
    EXPECT_GT(bonusGame.totalWin, 0);
    EXPECT_EQ(combined.totalWin, base.totalWin + free.totalWin + bonusGame.totalWin);
    EXPECT_EQ(result.storage.getTotalTriggerCount(), free.triggerCount + bonusGame.triggerCount);
    EXPECT_GT(result.rounds.rtpHalfWidth95(), 0.0);
    // The round figures and the storage agree on the return.
    EXPECT_NEAR(result.rounds.sum * 100.0 / static_cast<double>(result.rounds.rounds),
                result.storage.getRtpInPercents(), 1e-6);
    // The player earned experience at this bet (2 per spin) and holds the coin balance.
    EXPECT_GT(result.progress->getCurrentStars(), 0);
    long long levelUpCoins =
        result.progress->getCurrentCredits() -
        (settings.getStartingCredits() + combined.totalWin - combined.totalBet);
    EXPECT_GT(levelUpCoins, 0);
}

TEST_F(SimulationTest, PrecisionStopsOnceTheIntervalIsNarrowEnough) {
    load(std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0");
    request.paidSpins = 2000000;
    request.chunkSpins = 10000;
    request.threads = 4;
    request.precision = 2.0;
    SimulationResult result = runSimulation(request);
    EXPECT_TRUE(result.precisionReached);
    EXPECT_LT(result.rounds.rtpHalfWidth95(), 2.0);
    EXPECT_LT(result.paidSpins, 2000000);
    EXPECT_EQ(result.paidSpins % 10000, 0);
    request.threads = 1;
    SimulationResult single = runSimulation(request);
    EXPECT_EQ(single.paidSpins, result.paidSpins);
}

TEST_F(SimulationTest, RunsToZeroCoinsEndWhenTheBalanceNoLongerCoversTheBet) {
    load(std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0");
    request.paidSpins = 100000;
    request.runsToZero = 6;
    request.threads = 3;
    request.bet = 100000;
    SimulationResult result = runSimulation(request);
    ASSERT_TRUE(result.runs);
    const auto outcome = result.runs->getMultipleSimulationsOutcome();
    EXPECT_EQ(outcome.simulationsCount, 6);
    EXPECT_GT(outcome.spins.min, 0);
    EXPECT_LT(result.progress->getCurrentCredits(), 100000);
    request.threads = 1;
    SimulationResult single = runSimulation(request);
    EXPECT_EQ(single.runs->getMultipleSimulationsOutcome().spins.total, outcome.spins.total);
}

TEST_F(SimulationTest, AutoMaxBetFollowsThePlayersStarLevel) {
    load(std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0");
    request.paidSpins = 20000;
    request.autoMaxBet = true;
    request.threads = 8;
    SimulationResult result = runSimulation(request);
    EXPECT_EQ(result.chunks, 1);
    EXPECT_GT(result.progress->getCurrentStars(), 0);
    // Larger bets after level-ups: more than the star-0 maximum per paid spin on average.
    EXPECT_GT(result.storage.getTotalBet(), 20000 * settings.getMaxBetForStars(0));

    request.precision = 50.0;  // reached after the first check
    SimulationResult early = runSimulation(request);
    EXPECT_TRUE(early.precisionReached);
    EXPECT_EQ(early.paidSpins, 10000);
}

}  // namespace

namespace {

// Three one-row reels, one line. Base game: Ace, Blank, Star equally likely; three Aces pay
// 8 bets (1/27), three Stars give 10 free spins (1/27). Free spins: Ace or Blank, three Aces
// (1/8) pay 8 bets. RTP = 8/27 + 10 x 1/27 = 66.67 %; the base game alone 29.63 %, the free
// spins alone 100 %. (Star has weight 0 in free spins; an absent weight would fall back to the
// base game's.)
TEST_F(SimulationTest, ReturnOfAMachineWithAKnownAnswer) {
    load(std::string(SLOTS_TEST_DATA_DIR) + "/analyticlevel");
    request.paidSpins = 300000;
    request.chunkSpins = 20000;
    request.threads = 6;
    SimulationResult result = runSimulation(request);
    const double halfWidth = result.rounds.rtpHalfWidth95();
    ASSERT_LT(halfWidth, 2.0);
    // Twice the 95% half width is about four standard errors.
    EXPECT_NEAR(result.storage.getRtpInPercents(), 200.0 / 3.0, 2.0 * halfWidth);
    const auto& base = result.storage.getOutputDataPerMode(GameMode::Default);
    const auto& free = result.storage.getOutputDataPerMode(GameMode::FreeSpin);
    const double n = static_cast<double>(result.paidSpins);
    // Binomial counts: four standard deviations.
    auto expectCount = [](double observed, double trials, double p) {
        EXPECT_NEAR(observed, trials * p, 4.0 * std::sqrt(trials * p * (1.0 - p)));
    };
    expectCount(static_cast<double>(base.winCount), n, 1.0 / 27.0);
    expectCount(static_cast<double>(free.triggerCount), n, 1.0 / 27.0);
    EXPECT_EQ(free.spinsCount, 10 * free.triggerCount);
    expectCount(static_cast<double>(free.winCount), static_cast<double>(free.spinsCount),
                1.0 / 8.0);
    EXPECT_EQ(base.maxWin, 80 * request.bet / 10);
    EXPECT_EQ(base.medianWin, 80000);
}

}  // namespace

namespace {

// The machine above with a hidden selection: the player opens one of the first five amounts
// (2, 4, 6, 8, 10; the sixth is never offered), 6 free spins on average, which replace the
// trigger's 10. RTP = 8/27 + 6 x 1/27 = 51.85 %.
TEST_F(SimulationTest, HiddenSelectionChoosesAmongTheFirstFiveAmounts) {
    load(std::string(SLOTS_TEST_DATA_DIR) + "/hiddenselectionlevel");
    request.paidSpins = 300000;
    request.chunkSpins = 20000;
    request.threads = 6;
    SimulationResult result = runSimulation(request);
    const auto& free = result.storage.getOutputDataPerMode(GameMode::FreeSpin);
    const double triggers = static_cast<double>(free.triggerCount);
    ASSERT_GT(triggers, 5000);
    // Amounts uniform on {2, 4, 6, 8, 10}: mean 6, variance 8.
    EXPECT_NEAR(static_cast<double>(free.spinsCount) / triggers, 6.0,
                4.0 * std::sqrt(8.0 / triggers));
    EXPECT_NEAR(result.storage.getRtpInPercents(), 1400.0 / 27.0,
                2.0 * result.rounds.rtpHalfWidth95());
}

}  // namespace

namespace {

// Three Stars (1/27) start the pick-an-object game with the level's multipliers 1 to 5 (mean
// 3 bets); three Aces (1/27) pay 8 bets. RTP = 11/27 = 40.74 %.
TEST_F(SimulationTest, BonusGameWithTheLevelsOwnPrizeTable) {
    load(std::string(SLOTS_TEST_DATA_DIR) + "/pickbonuslevel");
    ASSERT_EQ(request.pickAnObjectData.size(), 5u);
    request.paidSpins = 200000;
    request.chunkSpins = 20000;
    request.threads = 4;
    SimulationResult result = runSimulation(request);
    const auto& bonusGame = result.storage.getOutputDataPerMode(GameMode::BonusGame);
    const double games = static_cast<double>(bonusGame.triggerCount);
    ASSERT_GT(games, 5000);
    EXPECT_EQ(bonusGame.winCount, bonusGame.triggerCount);  // every pick pays
    EXPECT_EQ(bonusGame.maxWin, 5 * request.bet);
    // Prizes uniform on 1..5 bets: mean 3, variance 2.
    EXPECT_NEAR(static_cast<double>(bonusGame.totalWin) / games / static_cast<double>(request.bet),
                3.0, 4.0 * std::sqrt(2.0 / games));
    EXPECT_NEAR(result.storage.getRtpInPercents(), 1100.0 / 27.0,
                2.0 * result.rounds.rtpHalfWidth95());
    // The bonus game is no spin: the paid spins are all the spins.
    EXPECT_EQ(result.storage.getSpinsCount(), 200000);
}

}  // namespace
