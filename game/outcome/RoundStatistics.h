#pragma once

#include <array>
#include <cstddef>

// Figures per paid round: a paid spin with every free spin and bonus game it leads to, as the
// player sees it. Sums are added in chunk order, so a seed gives the same figures for any
// split of the chunks over threads or processes.
struct RoundStatistics {
    // Win size in bets: 0, up to 1x, 1-2x, 2-5x, 5-10x, 10-20x, 20-50x, 50-100x, above 100x.
    static constexpr std::size_t WIN_SIZE_BINS = 9;
    using WinSizeCounts = std::array<long long, WIN_SIZE_BINS>;
    // Upper edges of the bins after the first (a win of exactly 2 bets is in "1-2x").
    static constexpr std::array<double, WIN_SIZE_BINS - 2> WIN_SIZE_EDGES = {1,  2,  5,  10,
                                                                             20, 50, 100};
    static const char* winSizeLabel(std::size_t bin);
    static std::size_t winSizeBin(double winPerBet);

    long long rounds = 0;
    double sum = 0.0;
    double sumOfSquares = 0.0;
    long long winningRounds = 0;  // rounds that paid anything
    double maxWinPerBet = 0.0;
    WinSizeCounts winSizes{};

    // Free-spin rounds inside the paid rounds: their spins and their win alone.
    long long freeSpinRounds = 0;
    long long freeSpinRoundSpins = 0;
    double freeSpinWinPerBetSum = 0.0;
    WinSizeCounts freeSpinWinSizes{};

    // The round's win by where it came from, in bets: the paid spin's reels (split into its
    // line pays and its scatter and precise pays), the free spins' reels and the bonus games.
    enum Part : std::size_t {
        PAID_SPIN_REELS = 0,
        PAID_SPIN_LINES = 1,
        PAID_SPIN_SCATTER = 2,
        FREE_SPINS = 3,
        BONUS_GAMES = 4,
        PARTS = 5
    };
    std::array<double, PARTS> partSum{};
    std::array<double, PARTS> partSumOfSquares{};

    void add(double winPerBet);
    void addParts(double paidSpinLines, double paidSpinScatter, double freeSpins,
                  double bonusGames);
    double partMean(Part part) const;
    // Half width of the interval of a part's mean at `confidence`, in bets.
    double partHalfWidth(Part part, double confidence) const;
    void addFreeSpinRound(long long spins, double winPerBet);
    void merge(const RoundStatistics& other);

    double mean() const { return rounds > 0 ? sum / static_cast<double>(rounds) : 0.0; }
    // Standard deviation of the win per bet of one paid round (the volatility index).
    double standardDeviation() const;
    // Half width of the 95% confidence interval of the RTP, in percentage points.
    double rtpHalfWidth95() const;
    // Half width at `confidence` (0.90, 0.95, 0.99 or 0.999) after `rounds` paid rounds with
    // this run's standard deviation, in percentage points.
    double rtpHalfWidth(double confidence, double rounds) const;
};

// Two-sided normal quantile for the confidence levels the reports use.
double normalQuantile(double confidence);
