/*
 * Feeds short, hand-written sequences of spins into a SimulatorOutcomeStorage and checks both its
 * figures and the text Logger builds from them. The fixture holds a small level, settings, player
 * progress and the storage; its helpers report each spin as a driver would: start, wins, mode
 * change, end. calculateOutputData has to run after the last spin or merge and before the report.
 * The same fixed run serves the figure checks, the golden file and the comparison with a run
 * merged from two parts.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/outcome/Logger.h"
#include "game/outcome/SimulatorMultipleRunOutcomeStorage.h"
#include "game/outcome/SimulatorOutcomeStorage.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/WinRules.h"
#include "tests/support/TestFiles.h"

namespace {

// The wins in these tests carry their credits directly, so the pay table is not evaluated; its
// counts 5, 4 and 3 are the rows under which the storage books hits per tile.
SlotTile payingTile(int id, const std::string& name) {
    SlotTile tile;
    tile.id = id;
    tile.name = name;
    tile.winRule = std::make_shared<WinRuleByCountPerGrid>(
        std::vector<PayTableRowByCount>{{5, 100}, {4, 50}, {3, 20}});
    return tile;
}

// A machine with a base game, free spins and a bonus game; the tiles are all the report needs.
LevelData makeLevel() {
    LevelData level;
    level.gameModes = {GameMode::Default, GameMode::FreeSpin, GameMode::BonusGame};
    // The scatter gets no win rule, so the report also has to cope with a tile that has no pay
    // table.
    SlotTile scatter;
    scatter.id = 9;
    scatter.name = "Scatter";
    level.tiles[GameMode::Default] = {payingTile(1, "Cherry"), payingTile(2, "Bell"), scatter};
    level.tiles[GameMode::FreeSpin] = {payingTile(1, "Cherry")};
    level.tiles[GameMode::BonusGame] = {payingTile(1, "Cherry")};
    return level;
}

using test_files::readText;

class SimulatorReportTest : public ::testing::Test {
protected:
    SimulatorReportTest()
        : level(makeLevel()),
          settings(GameSettingsData{10000, 0, 0.0f, {100, 200}, 100, {2}, 1}, {}),
          progress(settings, nullptr, false) {
        storage.reset(progress.getCurrentCredits(), level);
    }

    // tileIndex is the position in the mode's tile list, not the tile id: index 1 in the base game
    // is Bell, whose id is 2. The result points into level.tiles, so those lists must not change
    // while it is in use. Credits are scaled by the bet when booked: 20 credits at bet 100 become
    // 200 coins.
    WinData win(int tileIndex, long long credits, int matchCount, GameMode mode) {
        WinData data;
        data.tile = &level.tiles.at(mode)[static_cast<std::size_t>(tileIndex)];
        data.credits = credits;
        data.matchCount = matchCount;
        return data;
    }

    // One paid or free spin the way a driver reports it.
    void spin(long long bet, std::vector<WinData> wins, GameMode modeAfterSpin) {
        storage.spinIsStarting(bet);
        if (!wins.empty()) {
            storage.addWin(wins);
        }
        // The engine may change the mode before the spin is closed; the spin still belongs to
        // the mode it started in.
        storage.setCurrentGameMode(modeAfterSpin);
        storage.spinIsEnded();
    }

    // The small fixed run of the golden report, at bet 100.
    void playFixedRun() {
        spin(100, {win(0, 20, 3, GameMode::Default)}, GameMode::Default);  // 200
        spin(100, {}, GameMode::Default);
        storage.addTrigger(GameMode::FreeSpin);
        // Six Bells book under x5; 1,000 + 500 coins; this spin starts the free spins.
        spin(100, {win(1, 100, 6, GameMode::Default), win(0, 50, 4, GameMode::Default)},
             GameMode::FreeSpin);
        // Free spins are also started with the bet. It counts in the free-spin figures (2 x 100)
        // but not in the combined total.
        spin(100, {win(0, 20, 3, GameMode::FreeSpin)}, GameMode::FreeSpin);  // free 200
        spin(100, {}, GameMode::Default);                                    // the last free spin
        // Written out instead of calling spin(), because the bonus win has to be added between the
        // mode change and the end of the spin. The spin itself started in the base game and counts
        // there.
        storage.spinIsStarting(100);
        storage.addTrigger(GameMode::BonusGame);
        storage.setCurrentGameMode(GameMode::BonusGame);
        storage.addBonusGameWin(800);
        storage.spinIsEnded();
        storage.setCurrentGameMode(GameMode::Default);
        // Four paid spins cost 400; the wins are 200 + 1,500 + 200 + 800 = 2,700. The storage does
        // not touch the player's balance, so it is moved here by hand.
        progress.changeCreditsBy(-400 + 2700, false, false);
        storage.calculateOutputData();
    }

    // Members are built in the order declared here: progress takes settings in its constructor, so
    // settings has to stay above it.
    LevelData level;
    GameSettingsManager settings;
    PlayerProgressManager progress;
    SimulatorOutcomeStorage storage;
};

TEST_F(SimulatorReportTest, SpinsAreBookedUnderTheModeTheyStartedIn) {
    playFixedRun();
    const auto& combined = storage.getCombinedOutputData();
    EXPECT_EQ(combined.spinsCount, 6);
    EXPECT_EQ(combined.totalBet, 400);  // free spins and the bonus game cost nothing
    EXPECT_EQ(combined.totalWin, 2700);
    // Two winning tiles in one spin make one win: 200, 1,500, 200 and 800 are four.
    EXPECT_EQ(combined.winCount, 4);
    const auto& base = storage.getOutputDataPerMode(GameMode::Default);
    EXPECT_EQ(base.spinsCount, 4);
    EXPECT_EQ(base.totalWin, 1700);
    const auto& free = storage.getOutputDataPerMode(GameMode::FreeSpin);
    EXPECT_EQ(free.spinsCount, 2);
    EXPECT_EQ(free.totalBet, 200);
    EXPECT_EQ(free.totalWin, 200);
    EXPECT_EQ(storage.getOutputDataPerMode(GameMode::BonusGame).totalWin, 800);
    // 2,700 won for 400 bet.
    EXPECT_DOUBLE_EQ(storage.getRtpInPercents(), 675.0);
    EXPECT_EQ(storage.getWinForSpecialGameModes(), 1000);
    // Free spins 200 plus bonus game 800, against the combined bet of 400.
    EXPECT_DOUBLE_EQ(storage.getWinForSpecialGameModesInPercents(), 250.0);
    EXPECT_EQ(storage.getTotalTriggerCount(), 2);
    // Keyed by tile id, so 2 is Bell. Its six matches exceed the highest row and land under 5; the
    // row for 4 exists with no hits.
    const auto& bells = base.tileWinResults.at(2);
    EXPECT_EQ(bells.at(5).hits, 1);
    EXPECT_EQ(bells.at(5).credits, 1000);
    EXPECT_EQ(bells.at(4).hits, 0);
}

TEST_F(SimulatorReportTest, ReportOfASmallFixedRunMatchesTheGoldenFile) {
    playFixedRun();
    // The process id keeps test processes running at the same time from writing to one file.
    const auto path =
        std::filesystem::temp_directory_path() / ("report-" + std::to_string(::getpid()) + ".txt");
    Logger logger(path.string());
    logger.displayReport(storage, progress, settings, false, false);
    SimulatorMultipleRunOutcomeStorage runs(3);
    runs.addSimulationOutcome(120, 2, 91.5, 20.0, 30.0);
    runs.addSimulationOutcome(80, 1, 97.25, 25.0, 32.0);
    runs.addSimulationOutcome(400, 4, 88.0, 15.5, 28.5);
    logger.displayMultipleRunReport(runs.getMultipleSimulationsOutcome(), false, 100);
    std::string error;
    ASSERT_TRUE(logger.exportOutputLogFile(&error)) << error;
    const std::string goldenPath = std::string(SLOTS_TEST_DATA_DIR) + "/small_run_report.txt";
    // Setting this variable rewrites the golden file from the current output, after which the
    // comparisons below match it; inspect the changed file before keeping it.
    if (std::getenv("SLOTS_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(goldenPath, std::ios::binary) << logger.getReport();
    }
    const std::string golden = readText(goldenPath);
    EXPECT_EQ(readText(path.string()), golden);
    EXPECT_EQ(logger.getReport(), golden);
    std::filesystem::remove(path);
}

// Without wins there is nothing to average, so the report has to drop those lines instead of
// printing a division by zero as nan.
TEST_F(SimulatorReportTest, ALevelThatNeverWinsReportsNoWinStatistics) {
    for (int i = 0; i < 10; ++i) {
        spin(100, {}, GameMode::Default);
    }
    storage.calculateOutputData();
    Logger logger("unused.txt");
    logger.displayReport(storage, progress, settings, true, true);
    const std::string& report = logger.getReport();
    EXPECT_EQ(report.find("Max Win"), std::string::npos);
    EXPECT_EQ(report.find("Standard Dev"), std::string::npos);
    EXPECT_NE(report.find("Win Frequency: 0 (0.00 %)"), std::string::npos);
    EXPECT_NE(report.find("Spins to Zero Coins: 10"), std::string::npos);
    // Ten spins at 100; the newlines on both sides make the search match the whole line.
    EXPECT_NE(report.find("\nTotal Bet: 1,000\n"), std::string::npos);
    EXPECT_NE(report.find("No Trigger detected"), std::string::npos);
    EXPECT_EQ(report.find("nan"), std::string::npos);
}

TEST_F(SimulatorReportTest, MergedChunkStoragesGiveTheSameReport) {
    playFixedRun();
    Logger whole("a");
    whole.displayReport(storage, progress, settings, false, false);

    SimulatorOutcomeStorage merged;
    // The fixed run raised the balance by 2,300 (2,700 - 400), so this is the balance the first
    // storage was reset with.
    merged.reset(progress.getCurrentCredits() - 2300, level);
    for (int part = 0; part < 2; ++part) {
        SimulatorOutcomeStorage chunk;
        chunk.reset(0, level);
        // The helpers write to the fixture's storage, so each part needs it emptied. The first
        // pass discards the complete run, already reported in whole; the second discards part one,
        // already merged.
        std::swap(chunk, storage);
        storage.reset(0, level);
        if (part == 0) {
            spin(100, {win(0, 20, 3, GameMode::Default)}, GameMode::Default);
            spin(100, {}, GameMode::Default);
            storage.addTrigger(GameMode::FreeSpin);
            spin(100, {win(1, 100, 6, GameMode::Default), win(0, 50, 4, GameMode::Default)},
                 GameMode::FreeSpin);
        } else {
            // This part begins in the middle of the free spins. A storage that has just been reset
            // books spins as base game, so the mode has to be set before the first spin.
            storage.setCurrentGameMode(GameMode::FreeSpin);
            spin(100, {win(0, 20, 3, GameMode::FreeSpin)}, GameMode::FreeSpin);
            spin(100, {}, GameMode::Default);
            storage.spinIsStarting(100);
            storage.addTrigger(GameMode::BonusGame);
            storage.setCurrentGameMode(GameMode::BonusGame);
            storage.addBonusGameWin(800);
            storage.spinIsEnded();
        }
        merged.merge(storage);
    }
    merged.calculateOutputData();
    // The bet shown per spin is the storage's last bet.
    merged.spinIsStarting(100);
    Logger fromChunks("b");
    fromChunks.displayReport(merged, progress, settings, false, false);
    EXPECT_EQ(fromChunks.getReport(), whole.getReport());
}

TEST(LoggerTest, GridDumpAndLongLinesAndFailedExport) {
    SlotTile seven;
    seven.name = "Seven";
    // Two rows on the first reel, one on the second. The dump goes row by row: both reels show
    // Seven in row 0, and in row 1 only the first reel has a cell, which is empty and prints as
    // null.
    std::vector<int> rows{2, 1};
    SlotGrid grid;
    grid.configure(&rows);
    grid.setSlotTile(&seven, 0, 0);
    grid.setSlotTile(&seven, 1, 0);
    Logger logger("/nonexistent-dir/report.txt");
    logger.dumpSlotGrid(grid);
    EXPECT_EQ(logger.getReport(), "Seven Seven \nnull \n");
    logger.clear();
    const std::string longText(200000, 'x');
    logger.appendToReport("%s", longText.c_str());
    // The text is cut to the buffer size less the terminating zero, then one newline is added.
    EXPECT_EQ(logger.getReport().size(), Logger::LINE_BUFFER_SIZE - 1 + 1);
    std::string error;
    EXPECT_FALSE(logger.exportOutputLogFile(&error));
    EXPECT_NE(error.find("/nonexistent-dir/report.txt: cannot write the report"),
              std::string::npos);
}

}  // namespace
