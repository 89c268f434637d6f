#pragma once

#include <vector>

// Summary of one series of values over several simulation runs.
template <typename V>
struct OutcomeComponent {
    V total{};
    V max{};  // starts at 0
    V min{};  // the first value
    double mean = 0.0;
    double median = 0.0;
    double stdDev = 0.0;
};

struct MultipleSimulationRunsOutcome {
    int simulationsCount = 0;
    OutcomeComponent<long long> spins;
    OutcomeComponent<long long> stars;
    OutcomeComponent<double> rtp;                // percent
    OutcomeComponent<double> specialWinPercent;  // percent of the total bet
    OutcomeComponent<double> winFrequency;       // percent
};

// Aggregates whole simulation runs (for instance, several runs until the balance is spent).
class SimulatorMultipleRunOutcomeStorage {
public:
    explicit SimulatorMultipleRunOutcomeStorage(long long runs);

    void addSimulationOutcome(long long spins, int stars, double rtp, double specialWinPercent,
                              double winFrequency);
    void clear();
    MultipleSimulationRunsOutcome getMultipleSimulationsOutcome() const;

    template <typename V>
    static OutcomeComponent<V> calculateComponent(const std::vector<V>& values);

private:
    std::vector<long long> m_spins;
    std::vector<long long> m_stars;
    std::vector<double> m_rtp;
    std::vector<double> m_specialWinPercent;
    std::vector<double> m_winFrequency;
};
