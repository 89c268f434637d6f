/*
 * Builds the text report of slot simulations in m_report, one line for each appendToReport() call,
 * and writes it to disk when exportOutputLogFile() is called. displayReport() covers one
 * simulation: balance and totals first, then the sections for game modes, pay tables and triggers.
 * displayMultipleRunReport() sums up many runs instead. As the text is appended, the order of the
 * calls is the order in the file.
 */
#include "game/outcome/Logger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/files/FileUtils.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/slot/LevelData.h"
#include "game/slot/SlotGrid.h"

namespace {

// a * 100 / b, 0 when there is nothing to divide by.
double percentOf(double a, double b) {
    // 25 of 200 gives 12.5. The zero case lets an empty run print 0.00 % instead of "inf" or
    // "nan".
    return b == 0.0 ? 0.0 : a * 100.0 / b;
}

// Returns a string by value, so callers use c_str() within the same statement: the temporary lives
// until the append call has returned.
std::string commas(long long value) {
    return Logger::formatWithCommas(value);
}

}  // namespace

void Logger::appendToReport(const char* format, ...) {
    // Most lines are short: they are formatted on the stack; only a longer one is formatted a
    // second time, straight into the report, cut to the line buffer.
    char shortLine[512];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // The first vsnprintf uses up `arguments`, so a second pass needs its own copy, made
    // beforehand.
    va_copy(again, arguments);
    // The result is the length of the whole line without its terminator, even if it was cut to
    // fit, and negative on an error.
    const int written = std::vsnprintf(shortLine, sizeof shortLine, format, arguments);
    va_end(arguments);
    // An empty or failed line adds just the line break below; this is how the calls with an empty
    // text make a blank line.
    if (written > 0) {
        const std::size_t length =
            std::min(static_cast<std::size_t>(written), LINE_BUFFER_SIZE - 1);
        // Strictly less, because the terminator needs a place too: 511 characters fit the stack
        // buffer, 512 take the second pass.
        if (static_cast<std::size_t>(written) < sizeof shortLine) {
            m_report.append(shortLine, length);
        } else {
            const std::size_t start = m_report.size();
            // vsnprintf also writes a terminating zero, so the report grows by one character more
            // than the line and is then cut back. A line of 600 characters, if within the line
            // limit, grows it by 601 and leaves 600.
            m_report.resize(start + length + 1);
            std::vsnprintf(m_report.data() + start, length + 1, format, again);
            m_report.resize(start + length);
        }
    }
    va_end(again);
    m_report += '\n';
}

void Logger::dumpSlotGrid(const SlotGrid& grid) {
    for (int row = 0; row < grid.getMaxRows(); ++row) {
        std::string line;
        for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
            // Reels may differ in height. A shorter reel adds nothing to this row, so names
            // further right move left and a column of text need not be one reel.
            if (row >= grid.getRowsCountForReel(reel)) {
                continue;
            }
            const SlotTile* tile = grid.getSlotTile(reel, row);
            line += tile ? tile->name : std::string("null");
            line += ' ';
        }
        // The names go through "%s" so that a percent sign in one is not read as a format.
        appendToReport("%s", line.c_str());
    }
}

void Logger::displayStatistics(const SimulatorOutputData& data, const char* stdDevCaption) {
    // In each of these lines the first number is in coins and the one in brackets is the matching
    // per-bet figure.
    appendToReport("Max Win: %s (%0.2f)", commas(data.maxWin).c_str(), data.maxWinPerBet);
    appendToReport("Mean Win: %s (%0.2f)", commas(data.averageWin).c_str(), data.averageWinPerBet);
    appendToReport("Median Win: %s (%0.2f)", commas(data.medianWin).c_str(), data.medianWinPerBet);
    appendToReport("%s: %s (%0.2f)", stdDevCaption, commas(data.winStdDev).c_str(),
                   data.winPerBetStdDev);
}

void Logger::displayReport(const SimulatorOutcomeStorage& storage,
                           const PlayerProgressManager& progress,
                           const GameSettingsManager& settings, bool runsToZeroCoins,
                           bool autoMaxBet) {
    const SimulatorOutputData& combined = storage.getCombinedOutputData();
    appendToReport("%s", "");
    appendToReport("%s", SEPARATOR);

    const int stars = progress.getCurrentStars();
    const float xp = progress.getCurrentXp();
    const float limit = settings.getXpLimitForStar(stars);
    // The XP values lose their fractions in print, but the percentage uses them: 50.5 of 200 shows
    // as 50 / 200 with 25.25 %. A limit of 0 gives 0.00 %.
    appendToReport("Current Stars: %d (%s / %s)(%0.2f %%)", stars,
                   commas(static_cast<long long>(xp)).c_str(),
                   commas(static_cast<long long>(limit)).c_str(), percentOf(xp, limit));
    // runsToZeroCoins changes the caption alone; the spin count comes from the same field either
    // way.
    appendToReport("Initial Balance: %s %s: %s", commas(storage.getInitCreditsBalance()).c_str(),
                   runsToZeroCoins ? "Spins to Zero Coins" : "Total Spins",
                   commas(combined.spinsCount).c_str());
    if (autoMaxBet) {
        appendToReport("Total Bet: %s", commas(combined.totalBet).c_str());
    } else {
        appendToReport("Bet Per Spin: %s Total Bet: %s", commas(storage.getCurrentBet()).c_str(),
                       commas(combined.totalBet).c_str());
    }
    appendToReport("Total Win: %s", commas(combined.totalWin).c_str());
    const long long specialWin = storage.getWinForSpecialGameModes();
    appendToReport(
        "Total Win from Special Game Modes: %s (%0.2f %%)", commas(specialWin).c_str(),
        percentOf(static_cast<double>(specialWin), static_cast<double>(combined.totalWin)));
    // Without a win there is nothing to take a mean or median of, so the four lines are left out.
    if (combined.winCount > 0) {
        displayStatistics(combined, "Standard Deviation Win");
    }
    appendToReport("Credit-Balance: %s", commas(progress.getCurrentCredits()).c_str());
    appendToReport("Win Frequency: %s (%0.2f %%)", commas(combined.winCount).c_str(),
                   storage.getWinFrequencyInPercents());
    appendToReport("Return to Player: %0.2f %%", storage.getRtpInPercents());

    displayReportForGameModes(storage);
    for (GameMode mode : storage.getGameModes()) {
        appendToReport("%s", SEPARATOR);
        // The bonus game gets its separator but no pay table.
        if (mode != GameMode::BonusGame) {
            appendToReport("Pay table report %s:", gameModeName(mode));
            displayPayTableForGameModes(storage.getOutputDataPerMode(mode));
        }
    }
    displayReportForTriggers(storage);
    appendToReport("%s", "");
}

void Logger::displayReportForGameModes(const SimulatorOutcomeStorage& storage) {
    const SimulatorOutputData& combined = storage.getCombinedOutputData();
    for (GameMode mode : storage.getGameModes()) {
        const SimulatorOutputData& data = storage.getOutputDataPerMode(mode);
        appendToReport("%s", SEPARATOR);
        if (mode == GameMode::Default) {
            appendToReport("default game mode:");
        } else {
            appendToReport("special game mode (%s):", gameModeName(mode));
        }
        // Bonus games are counted by their triggers, the other modes by spins and their share of
        // all spins.
        if (mode == GameMode::BonusGame) {
            appendToReport("No of Bonus Games played: %s", commas(data.triggerCount).c_str());
        } else {
            appendToReport("No of Spins: %s (%0.2f %%)", commas(data.spinsCount).c_str(),
                           percentOf(static_cast<double>(data.spinsCount),
                                     static_cast<double>(combined.spinsCount)));
        }
        appendToReport(
            "Win Amount: %s (%0.2f %%)", commas(data.totalWin).c_str(),
            percentOf(static_cast<double>(data.totalWin), static_cast<double>(combined.totalWin)));
        // percentOf() would cope with zero spins; the test drops the line for a mode that has
        // none, instead of printing a frequency of 0.
        if (data.spinsCount > 0) {
            appendToReport("Win Frequency: %s (%0.2f %%)", commas(data.winCount).c_str(),
                           percentOf(static_cast<double>(data.winCount),
                                     static_cast<double>(data.spinsCount)));
        }
        if (data.winCount > 0) {
            displayStatistics(data, "Standard Dev Win");
        }
        // 9,500 won on 10,000 bet is 95.00 %. The figure is worked out alike for each mode; the
        // mode just picks the caption.
        const double rtp =
            percentOf(static_cast<double>(data.totalWin), static_cast<double>(data.totalBet));
        if (mode == GameMode::FreeSpin || mode == GameMode::BonusGame) {
            appendToReport("Theoretical return to Player: %0.2f %%", rtp);
        } else {
            appendToReport("Return to Player: %0.2f %%", rtp);
        }
    }
}

void Logger::displayPayTableForGameModes(const SimulatorOutputData& data) {
    // The hits are summed over the whole table first, since each line below prints its share of
    // them. With 30 hits for x3 and 10 for x4 in all, the lines show 75.00 % and 25.00 %.
    long long allHits = 0;
    for (const auto& [tileId, counts] : data.tileWinResults) {
        for (const auto& [count, result] : counts) {
            allHits += result.hits;
        }
    }
    for (const auto& [tileId, counts] : data.tileWinResults) {
        // The name is read from the first entry, and begin() of an empty map must not be
        // dereferenced.
        if (counts.empty()) {
            continue;
        }
        appendToReport("%s", counts.begin()->second.tileName.c_str());
        for (const auto& [count, result] : counts) {
            // The hits are set against all hits of the table, the credits against the total win of
            // the data passed in.
            appendToReport(
                "x%d : TW = %s (%0.2f %%) : AW = %s (%0.2f %%)", count, commas(result.hits).c_str(),
                percentOf(static_cast<double>(result.hits), static_cast<double>(allHits)),
                commas(result.credits).c_str(),
                percentOf(static_cast<double>(result.credits), static_cast<double>(data.totalWin)));
        }
    }
}

void Logger::displayReportForTriggers(const SimulatorOutcomeStorage& storage) {
    const double spins = static_cast<double>(storage.getCombinedOutputData().spinsCount);
    if (storage.getTotalTriggerCount() > 0) {
        appendToReport("Triggers:");
        for (GameMode mode : storage.getGameModes()) {
            // The default mode is where play starts, not something triggered, so it gets no line.
            if (mode == GameMode::Default) {
                continue;
            }
            const long long triggers = storage.getOutputDataPerMode(mode).triggerCount;
            // The share is triggers per spin over all modes: 5 triggers in 1,000 spins print 0.50
            // %.
            appendToReport("special game mode (%s): Triggers = %s (%0.2f %%)", gameModeName(mode),
                           commas(triggers).c_str(),
                           percentOf(static_cast<double>(triggers), spins));
        }
        appendToReport("Total = %s (%0.2f %%)", commas(storage.getTotalTriggerCount()).c_str(),
                       percentOf(static_cast<double>(storage.getTotalTriggerCount()), spins));
    } else {
        appendToReport("No Trigger detected");
    }
    appendToReport("%s", SEPARATOR);
}

void Logger::displayMultipleRunReport(const MultipleSimulationRunsOutcome& outcome, bool autoMaxBet,
                                      long long bet) {
    appendToReport("%s", SEPARATOR);
    appendToReport("No of Simulations: %s", commas(outcome.simulationsCount).c_str());
    if (autoMaxBet) {
        appendToReport("Bet: Auto Max Bet");
    } else {
        appendToReport("Bet: %s", commas(bet).c_str());
    }
    appendToReport("%s", "");
    appendToReport("Total Spins: %s", commas(outcome.spins.total).c_str());
    appendToReport("Max Spins: %s", commas(outcome.spins.max).c_str());
    appendToReport("Min Spins: %s", commas(outcome.spins.min).c_str());
    // Means, medians and deviations can have fractions, so they are printed directly; commas()
    // takes whole numbers.
    appendToReport("Mean Spins: %0.2f", outcome.spins.mean);
    appendToReport("Median Spins: %0.2f", outcome.spins.median);
    appendToReport("Standard Dev Spins: %0.2f", outcome.spins.stdDev);
    appendToReport("Max Stars: %s", commas(outcome.stars.max).c_str());
    appendToReport("Min Stars: %s", commas(outcome.stars.min).c_str());
    appendToReport("Mean Stars: %0.2f", outcome.stars.mean);
    appendToReport("Median Stars: %0.2f", outcome.stars.median);
    appendToReport("Standard Dev Stars: %0.2f", outcome.stars.stdDev);
    appendToReport("%s", SEPARATOR);
    // These values are printed as percentages just as they are, without going through percentOf().
    appendToReport("Max RTP: %0.2f%%", outcome.rtp.max);
    appendToReport("Min RTP: %0.2f%%", outcome.rtp.min);
    appendToReport("Mean RTP: %0.2f%%", outcome.rtp.mean);
    appendToReport("Median RTP: %0.2f%%", outcome.rtp.median);
    appendToReport("Standard Dev RTP: %0.2f%%", outcome.rtp.stdDev);
    appendToReport("%s", SEPARATOR);
    appendToReport("Mean Total Win from Special Game Modes: %0.2f%%",
                   outcome.specialWinPercent.mean);
    appendToReport("Mean Win Frequency: %0.2f%%", outcome.winFrequency.mean);
    appendToReport("%s", SEPARATOR);
}

// Writes everything gathered so far and leaves the report as it is, so a later export holds the
// earlier lines too. On failure it returns false and, if `error` is not null, names the file and
// the reason there.
bool Logger::exportOutputLogFile(std::string* error) const {
    // The engine writes through a temporary file renamed over the target: a reader never sees
    // half a report.
    std::string failure;
    if (engine::FileUtils::getInstance().writeStringToFile(m_report, m_fileName, &failure)) {
        return true;
    }
    if (error) {
        *error = m_fileName + ": cannot write the report: " + failure;
    }
    return false;
}
