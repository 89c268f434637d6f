/*
 * Flattens statistics into a byte sequence and rebuilds them, so that partial results can pass
 * between processes. The stream carries no field names, so each encoder and its decoder must
 * handle the same fields with the same types in the same order. Tables of varying length are
 * preceded by their number of entries. Averages, medians and deviations of the output data are not
 * included and have to be calculated after decoding.
 */
#include "game/outcome/StatisticsCodec.h"

void encodeOutputData(ByteWriter& w, const SimulatorOutputData& d) {
    w.pod(d.spinsCount);
    w.pod(d.winCount);
    w.pod(d.triggerCount);
    w.pod(d.totalBet);
    w.pod(d.totalWin);
    w.pod(d.maxWin);
    w.pod(d.winPerBetSum);
    w.pod(d.maxWinPerBet);
    w.pod(d.winPerBetCount);
    w.pod(d.spinsWithWin);
    // Must equal the number of triples written next, or the reader loses its place. The cast fixes
    // the width independently of the platform's size_t.
    w.pod(static_cast<std::uint64_t>(d.winResults.distinctResults()));
    d.winResults.forEachResult([&](long long win, long long bet, long long count) {
        w.pod(win);
        w.pod(bet);
        w.pod(count);
    });
    w.pod(static_cast<std::uint64_t>(d.tileWinResults.size()));
    for (const auto& [tileId, counts] : d.tileWinResults) {
        w.pod(tileId);
        w.pod(static_cast<std::uint64_t>(counts.size()));
        for (const auto& [count, result] : counts) {
            w.pod(count);
            w.text(result.tileName);
            w.pod(result.count);
            w.pod(result.hits);
            w.pod(result.credits);
        }
    }
}

bool decodeOutputData(ByteReader& r, SimulatorOutputData& d) {
    // Starts empty, so entries from earlier use do not mix with the decoded ones.
    d = SimulatorOutputData{};
    r.pod(d.spinsCount);
    r.pod(d.winCount);
    r.pod(d.triggerCount);
    r.pod(d.totalBet);
    r.pod(d.totalWin);
    r.pod(d.maxWin);
    r.pod(d.winPerBetSum);
    r.pod(d.maxWinPerBet);
    r.pod(d.winPerBetCount);
    r.pod(d.spinsWithWin);
    std::uint64_t results = 0;
    r.pod(results);
    // Checking ok() on each pass stops the loop once input runs out, however large the announced
    // number is.
    for (std::uint64_t i = 0; i < results && r.ok(); ++i) {
        WinResult result;
        long long count = 0;
        r.pod(result.win);
        r.pod(result.bet);
        // Added only if the last field of the triple arrived; the count restores all repeats of
        // one result in a single call.
        if (r.pod(count)) {
            d.winResults.add(result, count);
        }
    }
    std::uint64_t tiles = 0;
    r.pod(tiles);
    for (std::uint64_t i = 0; i < tiles && r.ok(); ++i) {
        int tileId = 0;
        std::uint64_t counts = 0;
        r.pod(tileId);
        r.pod(counts);
        for (std::uint64_t j = 0; j < counts && r.ok(); ++j) {
            // The map key and the count inside the entry are separate values in the stream, and
            // both have to be read.
            int count = 0;
            TileWinResult result;
            r.pod(count);
            r.text(result.tileName);
            r.pod(result.count);
            r.pod(result.hits);
            if (r.pod(result.credits)) {
                d.tileWinResults[tileId][count] = result;
            }
        }
    }
    return r.ok();
}

void encodeRounds(ByteWriter& w, const RoundStatistics& s) {
    w.pod(s.rounds);
    w.pod(s.sum);
    w.pod(s.sumOfSquares);
    w.pod(s.winningRounds);
    w.pod(s.maxWinPerBet);
    // Written in one piece with no length before it, so both processes need the same layout of
    // this member.
    w.pod(s.winSizes);
    w.pod(s.freeSpinRounds);
    w.pod(s.freeSpinRoundSpins);
    w.pod(s.freeSpinWinPerBetSum);
    w.pod(s.freeSpinWinSizes);
    w.pod(s.partSum);
    w.pod(s.partSumOfSquares);
}

// On false the former contents are gone and `s` may be only partly filled.
bool decodeRounds(ByteReader& r, RoundStatistics& s) {
    s = RoundStatistics{};
    r.pod(s.rounds);
    r.pod(s.sum);
    r.pod(s.sumOfSquares);
    r.pod(s.winningRounds);
    r.pod(s.maxWinPerBet);
    r.pod(s.winSizes);
    r.pod(s.freeSpinRounds);
    r.pod(s.freeSpinRoundSpins);
    r.pod(s.freeSpinWinPerBetSum);
    r.pod(s.freeSpinWinSizes);
    r.pod(s.partSum);
    r.pod(s.partSumOfSquares);
    return r.ok();
}
