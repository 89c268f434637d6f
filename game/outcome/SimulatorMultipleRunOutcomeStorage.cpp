/*
 * Collects the key figures of whole simulation runs and reduces each series to its total,
 * extremes, mean, median and standard deviation. Every added run appends one value to each of the
 * five vectors, so they keep equal lengths and one index means the same run in all of them.
 * Nothing is cached: the aggregate is computed from the stored values at each request.
 */
#include "game/outcome/SimulatorMultipleRunOutcomeStorage.h"

#include <algorithm>
#include <cmath>

SimulatorMultipleRunOutcomeStorage::SimulatorMultipleRunOutcomeStorage(long long runs) {
    // Limits only the memory reserved up front, to 1048576 entries; the vectors still grow past
    // it. A negative count becomes 0, as the cast would otherwise turn it into a huge size.
    const auto reserved = static_cast<std::size_t>(std::clamp<long long>(runs, 0, 1 << 20));
    m_spins.reserve(reserved);
    m_stars.reserve(reserved);
    m_rtp.reserve(reserved);
    m_specialWinPercent.reserve(reserved);
    m_winFrequency.reserve(reserved);
}

void SimulatorMultipleRunOutcomeStorage::addSimulationOutcome(long long spins, int stars,
                                                              double rtp, double specialWinPercent,
                                                              double winFrequency) {
    m_spins.push_back(spins);
    m_stars.push_back(stars);
    m_rtp.push_back(rtp);
    m_specialWinPercent.push_back(specialWinPercent);
    m_winFrequency.push_back(winFrequency);
}

void SimulatorMultipleRunOutcomeStorage::clear() {
    m_spins.clear();
    m_stars.clear();
    m_rtp.clear();
    m_specialWinPercent.clear();
    m_winFrequency.clear();
}

template <typename V>
OutcomeComponent<V> SimulatorMultipleRunOutcomeStorage::calculateComponent(
    const std::vector<V>& values) {
    OutcomeComponent<V> component;
    // An empty series returns all zeros; front() and the divisions below need at least one value.
    if (values.empty()) {
        return component;
    }
    component.min = values.front();
    for (V value : values) {
        component.total += value;
        component.max = std::max(component.max, value);
        component.min = std::min(component.min, value);
    }
    const double count = static_cast<double>(values.size());
    component.mean = static_cast<double>(component.total) / count;
    // Sorted as a copy, so the stored series keep their run order.
    std::vector<V> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // With 1, 3, 4, 10 the middle index is 2 and the median is (3 + 4) / 2 = 3.5.
    component.median =
        sorted.size() % 2 == 1
            ? static_cast<double>(sorted[middle])
            : (static_cast<double>(sorted[middle - 1]) + static_cast<double>(sorted[middle])) / 2.0;
    double sum = 0.0;
    for (V value : values) {
        const double deviation = static_cast<double>(value) - component.mean;
        sum += deviation * deviation;
    }
    // Divides by the count, not by the count less one: the values 2 and 4 give 1, and a single run
    // gives 0.
    component.stdDev = std::sqrt(sum / count);
    return component;
}

// The template's body is visible only in this source file, so other files can link only against
// the types instantiated here.
template OutcomeComponent<long long> SimulatorMultipleRunOutcomeStorage::calculateComponent(
    const std::vector<long long>&);
template OutcomeComponent<double> SimulatorMultipleRunOutcomeStorage::calculateComponent(
    const std::vector<double>&);

MultipleSimulationRunsOutcome SimulatorMultipleRunOutcomeStorage::getMultipleSimulationsOutcome()
    const {
    MultipleSimulationRunsOutcome outcome;
    outcome.simulationsCount = static_cast<int>(m_spins.size());
    outcome.spins = calculateComponent(m_spins);
    outcome.stars = calculateComponent(m_stars);
    outcome.rtp = calculateComponent(m_rtp);
    outcome.specialWinPercent = calculateComponent(m_specialWinPercent);
    outcome.winFrequency = calculateComponent(m_winFrequency);
    return outcome;
}
