/*
 * Turns the outcome of a simulation run, with the exact figures for the same machine, into one
 * ParSheet, then prints that sheet as JSON or as an HTML page. buildParSheet pairs simulated
 * figures with exact ones; the two printers only read the finished sheet, so both forms show the
 * same run. An exact figure travels with a flag or a status text, and the printers look at that
 * before they show the number, since the number alone reads 0 when nothing was computed. Returns
 * and frequencies stay plain fractions or bets in the sheet and become percentages only in the
 * page.
 */
#include "tools/slotsim/ParSheet.h"

#include <cmath>
#include <cstdio>
#include <map>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "game/outcome/Logger.h"
#include "game/outcome/SimulationPlot.h"
#include "game/slot/WinRules.h"

namespace slotsim {
namespace {

// Line rules are asked for first, then precise ones. Whatever rule is left is labelled "scatter",
// so a new kind of rule gets that label until it has a test of its own here. A tile without a rule
// gets an empty text.
std::string ruleKind(const SlotTile& tile) {
    if (!tile.winRule) {
        return "";
    }
    if (tile.winRule->asLineRule() != nullptr) {
        return "line";
    }
    if (dynamic_cast<const WinRulePrecise*>(tile.winRule.get()) != nullptr) {
        return "precise";
    }
    return "scatter";
}

// Bin i takes label i, and empty bins are kept, so the distributions on a sheet have the same rows
// in the same order and can be compared line by line.
ParDistribution distribution(const RoundStatistics::WinSizeCounts& counts) {
    ParDistribution d;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        d.bins.emplace_back(RoundStatistics::winSizeLabel(i), counts[i]);
    }
    return d;
}

// A zero denominator gives 0 instead of NaN or infinity: a run without a single free-spin round
// reports a mean length of 0.
double ratio(double a, double b) {
    return b != 0.0 ? a / b : 0.0;
}

}  // namespace

// `level` and `exact` must describe the machine that `result` was simulated on: modes are paired
// by GameMode and pay rows by tile name and count, and nothing here notices a mismatch beyond
// leaving rows unpaired.
ParSheet buildParSheet(const SimulationResult& result, const LevelData& level,
                       const ExactMachine& exact, const std::string& levelName, std::uint32_t seed,
                       long long bet) {
    ParSheet sheet;
    const SimulatorOutcomeStorage& storage = result.storage;
    const RoundStatistics& rounds = result.rounds;
    // Frequencies per paid spin divide by the rounds the statistics booked, while the sheet's
    // paidSpins is taken from the result itself.
    const double paid = static_cast<double>(rounds.rounds);
    sheet.level = levelName;
    sheet.seed = seed;
    sheet.bet = bet;
    sheet.paidSpins = result.paidSpins;
    sheet.spins = storage.getSpinsCount();
    sheet.exactUnsupported = exact.unsupported;

    using Part = RoundStatistics::Part;
    // The exact value is stored even when hasExact is false, so a reader of the part has to test
    // the flag before using it.
    auto part = [&](const char* name, Part p, bool hasExact, double exactValue) {
        sheet.returnByFeature.push_back(
            {name, rounds.partMean(p), rounds.partHalfWidth(p, 0.95), hasExact, exactValue});
    };
    part("base lines", RoundStatistics::PAID_SPIN_LINES, exact.baseComputed, exact.baseLines);
    part("scatter", RoundStatistics::PAID_SPIN_SCATTER, exact.baseComputed, exact.baseScatter);
    // The exact free-spin return needs the base game as well as the free spins to be computed;
    // either one missing leaves only the simulated figure.
    part("free spins", RoundStatistics::FREE_SPINS, exact.baseComputed && exact.freeSpinsComputed,
         exact.freeSpinReturn);
    // A trigger that is listed with chance 0 does not count as a bonus, so such a machine keeps
    // its exact bonus return of 0 and can still have an exact total.
    bool bonusPresent = false;
    for (const auto& [name, chance] : exact.bonusTriggers) {
        bonusPresent = bonusPresent || chance > 0.0;
    }
    // Bonus payouts are only ever measured; a machine that cannot start one pays 0 from them.
    part("bonus games", RoundStatistics::BONUS_GAMES, exact.baseComputed && !bonusPresent, 0.0);
    const bool totalExact = exact.baseComputed && exact.freeSpinsComputed && !bonusPresent;
    // The half width is divided by 100 to bring it to the unit of the other parts: 0.5 becomes
    // 0.005, which the page prints as 0.500 %.
    sheet.returnByFeature.push_back({"total", rounds.mean(), rounds.rtpHalfWidth95() / 100.0,
                                     totalExact,
                                     exact.baseLines + exact.baseScatter + exact.freeSpinReturn});

    // Three ways of counting a hit, kept side by side because they differ for the same run. The
    // storage gives percentages, so 25 becomes 0.25 here and all three are fractions.
    sheet.paidSpinHitFrequency = ratio(static_cast<double>(rounds.winningRounds), paid);
    sheet.spinHitFrequency = storage.getSpinHitFrequencyInPercents() / 100.0;
    sheet.winFrequency = storage.getWinFrequencyInPercents() / 100.0;
    sheet.volatility = rounds.standardDeviation();
    sheet.largestWin = rounds.maxWinPerBet;
    sheet.winSizes = distribution(rounds.winSizes);
    // Seven rows, from a thousand to a thousand million spins. The counter ends at ten thousand
    // million, which needs the 64 bits of long long.
    for (long long n = 1000; n <= 1'000'000'000; n *= 10) {
        const double spins = static_cast<double>(n);
        // Passing the spin count asks for the interval of a run of that length, not of the run
        // just made, at confidence 90, 95 and 99 percent.
        sheet.intervals.push_back({n, rounds.rtpHalfWidth(0.90, spins) / 100.0,
                                   rounds.rtpHalfWidth(0.95, spins) / 100.0,
                                   rounds.rtpHalfWidth(0.99, spins) / 100.0});
    }

    // The trigger frequency is per paid spin, but length and win are per round. With 10,000 paid
    // spins, 200 rounds and 2,400 free spins, the frequency is 0.02 and the mean length 12.
    sheet.freeSpinRounds = rounds.freeSpinRounds;
    sheet.freeSpinTriggerFrequency = ratio(static_cast<double>(rounds.freeSpinRounds), paid);
    sheet.freeSpinMeanLength = ratio(static_cast<double>(rounds.freeSpinRoundSpins),
                                     static_cast<double>(rounds.freeSpinRounds));
    sheet.freeSpinMeanWin =
        ratio(rounds.freeSpinWinPerBetSum, static_cast<double>(rounds.freeSpinRounds));
    sheet.freeSpinWins = distribution(rounds.freeSpinWinSizes);
    // Presence is tested apart from the computed flags: a machine without free spins can be fully
    // computed and still have no round to describe, and then the exact block stays off the sheet.
    if (exact.baseComputed && exact.freeSpinsComputed && exact.freeSpinsPresent) {
        sheet.hasExactFreeSpins = true;
        sheet.exactFreeSpinTriggerFrequency = exact.freeSpinTriggerChance;
        sheet.exactFreeSpinMeanLength = exact.roundLength;
        sheet.exactFreeSpinMeanWin = exact.roundWin;
    }

    // The mean payout divides by the bets booked for the bonus mode, not by the number of games,
    // so it comes out in bets.
    const SimulatorOutputData& bonus = storage.getOutputDataPerMode(GameMode::BonusGame);
    sheet.bonusGames = bonus.triggerCount;
    sheet.bonusFrequency = ratio(static_cast<double>(bonus.triggerCount), paid);
    sheet.bonusMeanPayout =
        ratio(static_cast<double>(bonus.totalWin), static_cast<double>(bonus.totalBet));
    // The braces zero the bins, which the loop below adds to.
    RoundStatistics::WinSizeCounts bonusBins{};
    long long paying = 0;
    for (const auto& [r, count] : bonus.winResults.sortedRatios()) {
        bonusBins[RoundStatistics::winSizeBin(r)] += count;
        paying += count;
    }
    // The first bin takes the games that started but have no booked win: 50 started and 38 booked
    // leave 12. The lower limit of 0 keeps the count from going negative should more wins than
    // starts be booked.
    bonusBins[0] = std::max<long long>(0, bonus.triggerCount - paying);
    sheet.bonusPayouts = distribution(bonusBins);

    // The remaining modes get a pay table each, in the level's order. Bonus games are left out
    // because their figures are already in the section above.
    for (GameMode mode : level.gameModes) {
        if (mode == GameMode::BonusGame) {
            continue;
        }
        const SimulatorOutputData& data = storage.getOutputDataPerMode(mode);
        ParMode figures;
        figures.mode = mode;
        figures.spins = data.spinsCount;
        figures.reelReturnPerSpin =
            ratio(static_cast<double>(data.totalWin), static_cast<double>(data.totalBet));
        // Stays null when the exact calculation has no entry for this mode. The pointer refers
        // into `exact`, which outlives the loop.
        const ExactMode* exactMode = nullptr;
        for (const ExactMode& m : exact.modes) {
            if (m.mode == mode) {
                exactMode = &m;
            }
        }
        // The text "exact" doubles as a marker: both printers compare against it to decide whether
        // to show the exact return, and show any other text as the reason. Changing the word here
        // means changing it there too.
        figures.exactStatus = exactMode == nullptr    ? "not computed"
                              : exactMode->computed() ? "exact"
                                                      : exactMode->unsupported;
        if (exactMode != nullptr && exactMode->computed()) {
            figures.exactReelReturnPerSpin = exactMode->reelReturn();
            // The sheet has one exact hit frequency and it describes paid spins, so only the
            // default mode may set it, and only when the calculation delivered one.
            if (mode == GameMode::Default && exactMode->hitFrequency) {
                sheet.hasExactReelHitFrequency = true;
                sheet.exactReelHitFrequency = *exactMode->hitFrequency;
            }
        }
        // Exact rows waiting for a simulated partner, keyed by tile name and count. Each match is
        // taken out, so what remains after the simulated rows has not been listed yet.
        std::map<std::pair<std::string, int>, const ExactPayRow*> exactRows;
        if (exactMode != nullptr && exactMode->computed()) {
            for (const ExactPayRow& row : exactMode->rows) {
                exactRows[{row.tileName, row.count}] = &row;
            }
        }
        // Kinds are looked up by tile id because the simulated wins are keyed by it. An id the
        // level does not define for this mode gets an empty kind.
        std::map<int, std::string> kinds;
        if (auto tiles = level.tiles.find(mode); tiles != level.tiles.end()) {
            for (const SlotTile& tile : tiles->second) {
                kinds[tile.id] = ruleKind(tile);
            }
        }
        for (const auto& [tileId, counts] : data.tileWinResults) {
            // Highest count first, as the pay table lists them.
            for (auto it = counts.rbegin(); it != counts.rend(); ++it) {
                const TileWinResult& hit = it->second;
                // Hits are divided by the spins of the mode, credits by its total bet. 50 hits in
                // 1,000 spins that paid 400 credits on 10,000 bet give 0.05 hits and a return of
                // 0.04 per spin.
                ParRow row{
                    hit.tileName,
                    kinds[tileId],
                    hit.count,
                    hit.hits,
                    ratio(static_cast<double>(hit.hits), static_cast<double>(data.spinsCount)),
                    ratio(static_cast<double>(hit.credits), static_cast<double>(data.totalBet))};
                if (auto found = exactRows.find({hit.tileName, hit.count});
                    found != exactRows.end()) {
                    row.hasExact = true;
                    row.exactHitsPerSpin = found->second->hitsPerSpin;
                    row.exactReturnPerSpin = found->second->returnPerSpin;
                    // Erasing the matched row keeps the loop further down from listing it a second
                    // time.
                    exactRows.erase(found);
                }
                figures.rows.push_back(row);
            }
        }
        // Pays the statistics do not book by count (precise pays) appear with their exact
        // figures only.
        for (const auto& [key, exactRow] : exactRows) {
            // Any exact row without a simulated partner ends up here, after the simulated ones,
            // ordered by tile name and then by rising count. The zeros for hits, hit rate and
            // return mean that nothing was booked, not that the pay is impossible.
            figures.rows.push_back({exactRow->tileName, exactRow->kind, exactRow->count, 0, 0.0,
                                    0.0, true, exactRow->hitsPerSpin, exactRow->returnPerSpin});
        }
        sheet.modes.push_back(std::move(figures));
    }
    return sheet;
}

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// JSON has no infinity or NaN, and the writer refuses them by default, which would leave the key
// without a value. Null keeps the document valid and the key in place.
void number(Writer& w, const char* key, double value) {
    w.Key(key);
    std::isfinite(value) ? w.Double(value) : w.Null();
}

// Bins go out as an array of objects, not as members named by label, so that a reader keeps their
// order.
void writeDistribution(Writer& w, const char* key, const ParDistribution& d) {
    w.Key(key);
    w.StartArray();
    for (const auto& [label, count] : d.bins) {
        w.StartObject();
        w.Key("bin");
        w.String(label.c_str());
        w.Key("count");
        w.Int64(count);
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

// Writes the members in a fixed order; every StartObject and StartArray needs its matching end for
// the text to be valid. Exact members are left out, not set to 0, when there is no exact figure,
// so a reader should test for the key.
std::string parSheetJson(const ParSheet& s) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("level");
    w.String(s.level.c_str());
    w.Key("seed");
    w.Int64(s.seed);
    w.Key("bet");
    // The member changes type: a number for a fixed bet, a text when the bet is 0.
    s.bet > 0 ? w.Int64(s.bet) : w.String("auto max bet");
    w.Key("unit");
    w.String("bets per paid spin unless named otherwise");
    w.Key("paidSpins");
    w.Int64(s.paidSpins);
    w.Key("spins");
    w.Int64(s.spins);
    w.Key("returnByFeature");
    w.StartArray();
    for (const ParPart& p : s.returnByFeature) {
        w.StartObject();
        w.Key("feature");
        w.String(p.name.c_str());
        number(w, "simulated", p.simulated);
        number(w, "halfWidth95", p.halfWidth95);
        if (p.hasExact) {
            number(w, "exact", p.exact);
        }
        w.EndObject();
    }
    w.EndArray();
    // Holds the reasons as a list that is written even when empty, so the key can be relied on.
    w.Key("exactNotComputed");
    w.StartArray();
    for (const std::string& reason : s.exactUnsupported) {
        w.String(reason.c_str());
    }
    w.EndArray();
    w.Key("hitFrequency");
    w.StartObject();
    number(w, "paidSpinHitFrequency", s.paidSpinHitFrequency);
    number(w, "spinHitFrequency", s.spinHitFrequency);
    number(w, "reportWinFrequency", s.winFrequency);
    if (s.hasExactReelHitFrequency) {
        number(w, "exactReelHitFrequency", s.exactReelHitFrequency);
    }
    w.EndObject();
    number(w, "volatilityIndex", s.volatility);
    number(w, "largestWin", s.largestWin);
    writeDistribution(w, "winSizes", s.winSizes);
    w.Key("returnIntervals");
    w.StartArray();
    for (const ParInterval& i : s.intervals) {
        w.StartObject();
        w.Key("spins");
        w.Int64(i.spins);
        number(w, "halfWidth90", i.halfWidth90);
        number(w, "halfWidth95", i.halfWidth95);
        number(w, "halfWidth99", i.halfWidth99);
        w.EndObject();
    }
    w.EndArray();
    w.Key("freeSpinRounds");
    w.StartObject();
    w.Key("rounds");
    w.Int64(s.freeSpinRounds);
    number(w, "triggerFrequency", s.freeSpinTriggerFrequency);
    number(w, "meanLength", s.freeSpinMeanLength);
    number(w, "meanWin", s.freeSpinMeanWin);
    writeDistribution(w, "roundWins", s.freeSpinWins);
    if (s.hasExactFreeSpins) {
        w.Key("exact");
        w.StartObject();
        number(w, "triggerFrequency", s.exactFreeSpinTriggerFrequency);
        number(w, "meanLength", s.exactFreeSpinMeanLength);
        number(w, "meanWin", s.exactFreeSpinMeanWin);
        w.EndObject();
    }
    w.EndObject();
    w.Key("bonusGames");
    w.StartObject();
    w.Key("games");
    w.Int64(s.bonusGames);
    number(w, "frequency", s.bonusFrequency);
    number(w, "meanPayout", s.bonusMeanPayout);
    writeDistribution(w, "payouts", s.bonusPayouts);
    w.EndObject();
    w.Key("modes");
    w.StartArray();
    for (const ParMode& m : s.modes) {
        w.StartObject();
        w.Key("mode");
        w.String(gameModeName(m.mode));
        w.Key("spins");
        w.Int64(m.spins);
        number(w, "reelReturnPerSpin", m.reelReturnPerSpin);
        w.Key("exactStatus");
        w.String(m.exactStatus.c_str());
        // For any other status the reason has just been written, and the figure would only be its
        // default.
        if (m.exactStatus == "exact") {
            number(w, "exactReelReturnPerSpin", m.exactReelReturnPerSpin);
        }
        w.Key("payTable");
        w.StartArray();
        for (const ParRow& r : m.rows) {
            w.StartObject();
            w.Key("tile");
            w.String(r.tile.c_str());
            w.Key("kind");
            w.String(r.kind.c_str());
            w.Key("count");
            w.Int(r.count);
            w.Key("hits");
            w.Int64(r.hits);
            number(w, "hitsPerSpin", r.hitsPerSpin);
            number(w, "returnPerSpin", r.returnPerSpin);
            if (r.hasExact) {
                number(w, "exactHitsPerSpin", r.exactHitsPerSpin);
                number(w, "exactReturnPerSpin", r.exactReturnPerSpin);
            }
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The explicit size spares a search for the terminator, and the added newline ends the text as
    // a complete line.
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

namespace {

// Scales a fraction of the bet to a percentage: 0.9512 gives "95.120 %". snprintf cuts an overlong
// number off at the buffer's size instead of writing past it.
std::string pct(double bets, int decimals = 3) {
    if (!std::isfinite(bets)) {
        return "infinite";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %%", decimals, bets * 100.0);
    return text;
}

// As pct, but without scaling, for figures given in bets, spins or hits.
std::string num(double value, int decimals = 3) {
    if (!std::isfinite(value)) {
        return "infinite";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// 0.008 becomes "1 in 125.00". Testing for a chance above 0 first avoids the division by zero and
// gives "never" for an event that did not occur.
std::string oneIn(double chance) {
    return chance > 0.0 ? "1 in " + num(1.0 / chance, 2) : "never";
}

// The counts are added up first because each row shows its share of the total: 30 of 120 is
// "25.000 %". With nothing counted, every share is 0 instead of a division by zero.
std::string distributionTable(const ParDistribution& d) {
    long long total = 0;
    for (const auto& [label, count] : d.bins) {
        total += count;
    }
    std::string out = "<table><tr><th>win</th><th>count</th><th>share</th></tr>\n";
    for (const auto& [label, count] : d.bins) {
        out += "<tr><td>" + escapeMarkup(label) + "</td><td>" + Logger::formatWithCommas(count) +
               "</td><td>" +
               pct(total > 0 ? static_cast<double>(count) / static_cast<double>(total) : 0.0) +
               "</td></tr>\n";
    }
    return out + "</table>\n";
}

}  // namespace

// Builds a page that stands on its own, with its style and plot inside it. Names, labels and
// reasons are escaped, but `svg` is put in as it stands, so it has to be finished markup.
std::string parSheetHtml(const ParSheet& s, const std::string& svg) {
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>PAR sheet " +
        escapeMarkup(s.level) +
        "</title>\n<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse;"
        "margin-bottom:1.5em}td,th{border:1px solid #999;padding:3px 8px;text-align:right}"
        "th{background:#eee}td:first-child{text-align:left}</style></head><body>\n";
    out += "<h1>PAR sheet: " + escapeMarkup(s.level) + "</h1>\n<p>Bet " +
           (s.bet > 0 ? Logger::formatWithCommas(s.bet) : std::string("auto max bet")) + ", seed " +
           std::to_string(s.seed) + ", " + Logger::formatWithCommas(s.paidSpins) + " paid spins (" +
           Logger::formatWithCommas(s.spins) +
           " spins with free spins). Returns and wins are in bets per paid spin.</p>\n";
    out +=
        "<h2>Return by feature</h2>\n<table><tr><th>feature</th><th>simulated</th>"
        "<th>95% interval</th><th>exact</th></tr>\n";
    for (const ParPart& p : s.returnByFeature) {
        // A dash tells "no exact figure" apart from an exact return of zero, which prints as
        // 0.0000 %.
        out += "<tr><td>" + escapeMarkup(p.name) + "</td><td>" + pct(p.simulated) +
               "</td><td>&plusmn; " + pct(p.halfWidth95) + "</td><td>" +
               (p.hasExact ? pct(p.exact, 4) : "&ndash;") + "</td></tr>\n";
    }
    out += "</table>\n";
    for (const std::string& reason : s.exactUnsupported) {
        out += "<p>Not computed exactly: " + escapeMarkup(reason) + "</p>\n";
    }
    out += "<h2>Hit frequency</h2>\n<table><tr><th>counted</th><th>frequency</th></tr>\n";
    out += "<tr><td>paid spins that won (with their free spins and bonus games)</td><td>" +
           pct(s.paidSpinHitFrequency) + "</td></tr>\n";
    out += "<tr><td>spins that won, paid and free, each once</td><td>" + pct(s.spinHitFrequency) +
           "</td></tr>\n";
    out += "<tr><td>report's win frequency (each bonus payout a win of its own)</td><td>" +
           pct(s.winFrequency) + "</td></tr>\n";
    if (s.hasExactReelHitFrequency) {
        out += "<tr><td>exact: a paid spin's reels pay</td><td>" + pct(s.exactReelHitFrequency) +
               "</td></tr>\n";
    }
    out +=
        "</table>\n<h2>Volatility</h2>\n<p>Volatility index (standard deviation of a paid "
        "spin's win): " +
        num(s.volatility) + " bets. Largest win: " + num(s.largestWin, 2) + " bets.</p>\n";
    out += "<table><tr><th>spins</th><th>90%</th><th>95%</th><th>99%</th></tr>\n";
    for (const ParInterval& i : s.intervals) {
        out += "<tr><td>" + Logger::formatWithCommas(i.spins) + "</td><td>&plusmn; " +
               pct(i.halfWidth90) + "</td><td>&plusmn; " + pct(i.halfWidth95) +
               "</td><td>&plusmn; " + pct(i.halfWidth99) + "</td></tr>\n";
    }
    out += "</table>\n<h2>Win size per paid spin</h2>\n" + distributionTable(s.winSizes);
    out += "<h2>Free-spin rounds</h2>\n<p>" + Logger::formatWithCommas(s.freeSpinRounds) +
           " rounds: triggered " + oneIn(s.freeSpinTriggerFrequency) + " paid spins, mean length " +
           num(s.freeSpinMeanLength) + " spins, mean win " + num(s.freeSpinMeanWin) + " bets";
    if (s.hasExactFreeSpins) {
        out += " (exact: " + oneIn(s.exactFreeSpinTriggerFrequency) + ", " +
               num(s.exactFreeSpinMeanLength) + " spins, " + num(s.exactFreeSpinMeanWin) + " bets)";
    }
    out += ".</p>\n" + distributionTable(s.freeSpinWins);
    out += "<h2>Bonus games</h2>\n";
    // With no game started, one sentence replaces the frequency, the mean payout and a table that
    // would hold nothing but zeros.
    out += s.bonusGames == 0
               ? std::string("<p>None started.</p>\n")
               : "<p>" + Logger::formatWithCommas(s.bonusGames) + " games: started " +
                     oneIn(s.bonusFrequency) + " paid spins, mean payout " +
                     num(s.bonusMeanPayout) + " bets.</p>\n" + distributionTable(s.bonusPayouts);
    for (const ParMode& m : s.modes) {
        out += "<h2>Pay table: " + escapeMarkup(gameModeName(m.mode)) + "</h2>\n<p>" +
               Logger::formatWithCommas(m.spins) + " spins; the reels return " +
               pct(m.reelReturnPerSpin) + " per spin of the mode";
        // The status either unlocks the exact return or is itself the explanation printed in its
        // place.
        out += m.exactStatus == "exact" ? " (exact: " + pct(m.exactReelReturnPerSpin, 4) + ")"
                                        : "; not computed exactly: " + escapeMarkup(m.exactStatus);
        out +=
            ".</p>\n<table><tr><th>tile</th><th>pays</th><th>count</th><th>hits</th>"
            "<th>hits per spin</th><th>exact</th><th>return per spin</th><th>exact</th></tr>\n";
        for (const ParRow& r : m.rows) {
            // Hit rates get six decimals because rare pays would vanish with three: 0.000012 would
            // read 0.000.
            out += "<tr><td>" + escapeMarkup(r.tile) + "</td><td>" + escapeMarkup(r.kind) +
                   "</td><td>" + std::to_string(r.count) + "</td><td>" +
                   Logger::formatWithCommas(r.hits) + "</td><td>" + num(r.hitsPerSpin, 6) +
                   "</td><td>" + (r.hasExact ? num(r.exactHitsPerSpin, 6) : "&ndash;") +
                   "</td><td>" + pct(r.returnPerSpin) + "</td><td>" +
                   (r.hasExact ? pct(r.exactReturnPerSpin) : "&ndash;") + "</td></tr>\n";
        }
        out += "</table>\n";
    }
    if (!svg.empty()) {
        // Drops whatever precedes the svg element, such as an XML declaration, which has no place
        // inside an HTML body. Without that tag the text is inserted whole.
        const std::size_t start = svg.find("<svg");
        out += "<h2>Distribution and convergence</h2>\n" +
               (start == std::string::npos ? svg : svg.substr(start)) + "\n";
    }
    return out + "</body></html>\n";
}

// The JSON path comes first in the pair, the page second. "run.json" and "run.html" both give
// run.json and run.html, while "run" gives run and run.html.
std::pair<std::string, std::string> parSheetPaths(const std::string& path) {
    auto endsWith = [&](const char* suffix) {
        const std::string s(suffix);
        // The name must be longer than the suffix, so a bare ".json" counts as a name without one.
        // The comparison is case-sensitive: "run.JSON" gets ".html" added.
        return path.size() > s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".json")) {
        // Both suffixes are five characters long, which is the length cut off here and in the
        // branch below.
        return {path, path.substr(0, path.size() - 5) + ".html"};
    }
    if (endsWith(".html")) {
        return {path.substr(0, path.size() - 5) + ".json", path};
    }
    return {path, path + ".html"};
}

}  // namespace slotsim
