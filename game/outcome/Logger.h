#pragma once

#include <string>

#include "game/app/TextUtils.h"
#include "game/outcome/SimulatorMultipleRunOutcomeStorage.h"
#include "game/outcome/SimulatorOutcomeStorage.h"

class GameSettingsManager;
class PlayerProgressManager;
class SlotGrid;

// The plain-text report of a simulation run, kept in memory and written to one file.
class Logger {
public:
    static constexpr const char* SEPARATOR =
        "--------------------------------------------------------------------------";
    static constexpr std::size_t LINE_BUFFER_SIZE = 102400;

    explicit Logger(std::string fileName) : m_fileName(std::move(fileName)) {}

    // printf-style; the text (cut to the line buffer) and a newline are appended.
    void appendToReport(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void dumpSlotGrid(const SlotGrid& grid);
    void displayReport(const SimulatorOutcomeStorage& storage,
                       const PlayerProgressManager& progress, const GameSettingsManager& settings,
                       bool runsToZeroCoins, bool autoMaxBet);
    void displayMultipleRunReport(const MultipleSimulationRunsOutcome& outcome, bool autoMaxBet,
                                  long long bet);
    // Writes the report to the file (replaced atomically); false with `error` set on failure.
    bool exportOutputLogFile(std::string* error = nullptr) const;

    const std::string& getReport() const { return m_report; }
    const std::string& getFileName() const { return m_fileName; }
    void clear() { m_report.clear(); }

    template <typename T>
    static std::string formatWithCommas(T value) {
        return TextUtils::formatWithCommas(static_cast<long long>(value), -1);
    }

private:
    void displayReportForGameModes(const SimulatorOutcomeStorage& storage);
    void displayPayTableForGameModes(const SimulatorOutputData& data);
    void displayReportForTriggers(const SimulatorOutcomeStorage& storage);
    void displayStatistics(const SimulatorOutputData& data, const char* stdDevCaption);

    std::string m_fileName;
    std::string m_report;
};
