/*
 * Turns a finished simulation result into one pretty-printed JSON object and saves text to a file.
 * The small helpers append a key together with its value to whichever object is open, so the order
 * of the calls is the order of the members in the output. Combined figures come first, then
 * triggers, figures per mode and, if present, the series of runs. Statistics are only read here:
 * means, medians and deviations stay at zero unless the storage's calculateOutputData() ran
 * before.
 */
#include "game/outcome/SimulationSummary.h"

#include <cmath>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/files/FileUtils.h"
#include "game/outcome/Logger.h"

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// A zero denominator yields 0, so a mode that was never played prints 0 and not a NaN. Example: 3
// of 8 gives 37.5.
double percentOf(long long a, long long b) {
    return b == 0 ? 0.0 : static_cast<double>(a) * 100.0 / static_cast<double>(b);
}

// JSON has no notation for NaN or infinity, and RapidJSON's writer by default refuses such a
// double, which would leave the key without a value. Null keeps the document well formed.
void writeNumber(Writer& writer, const char* key, double value) {
    writer.Key(key);
    if (std::isfinite(value)) {
        writer.Double(value);
    } else {
        writer.Null();
    }
}

void writeInteger(Writer& writer, const char* key, long long value) {
    writer.Key(key);
    writer.Int64(value);
}

// Adds members to an object the caller has already opened and must close.
void writeModeFigures(Writer& writer, const SimulatorOutputData& data) {
    writeInteger(writer, "spins", data.spinsCount);
    writeInteger(writer, "wins", data.winCount);
    writeInteger(writer, "triggers", data.triggerCount);
    writeInteger(writer, "totalBet", data.totalBet);
    writeInteger(writer, "totalWin", data.totalWin);
    // Within a mode the stake includes free spins and bonus games at the bet in force, while the
    // combined figures book those at no cost. The modes' totalBet values can therefore add up to
    // more than the combined totalBet.
    writeNumber(writer, "rtp", percentOf(data.totalWin, data.totalBet));
    // As the report's "Win Frequency" line: wins (bonus payouts each on their own) per spin.
    writeNumber(writer, "winFrequency", percentOf(data.winCount, data.spinsCount));
    writeInteger(writer, "spinsWithWin", data.spinsWithWin);
    writeNumber(writer, "spinHitFrequency", percentOf(data.spinsWithWin, data.spinsCount));
    writeInteger(writer, "maxWin", data.maxWin);
    // Mean, median and deviation describe the wins only; results that paid nothing are not part of
    // them. The coin figures are whole numbers, the per-bet ones below keep their fractions.
    writeInteger(writer, "meanWin", data.averageWin);
    writeInteger(writer, "medianWin", data.medianWin);
    writeInteger(writer, "stdDevWin", data.winStdDev);
    writeNumber(writer, "maxWinPerBet", data.maxWinPerBet);
    writeNumber(writer, "meanWinPerBet", data.averageWinPerBet);
    writeNumber(writer, "medianWinPerBet", data.medianWinPerBet);
    writeNumber(writer, "stdDevWinPerBet", data.winPerBetStdDev);
}

}  // namespace

std::string simulationSummaryJson(const SimulationResult& result,
                                  const SimulationSummaryContext& context) {
    const SimulatorOutcomeStorage& storage = result.storage;
    const SimulatorOutputData& combined = storage.getCombinedOutputData();
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("level");
    writer.String(context.levelDir.c_str());
    writeInteger(writer, "seed", context.seed);
    writeInteger(writer, "threads", context.threads);
    writeInteger(writer, "ranks", context.ranks);
    writeInteger(writer, "chunkSpins", context.chunkSpins);
    writer.Key("bet");
    // The member is either a string or a number, so a consumer of the summary has to accept both
    // types.
    if (context.autoMaxBet) {
        writer.String("auto max bet");
    } else {
        writer.Int64(context.bet);
    }
    writeInteger(writer, "paidSpins", result.paidSpins);
    writeInteger(writer, "roundsCut", result.cutRounds);
    writeInteger(writer, "spins", combined.spinsCount);
    writeInteger(writer, "totalBet", combined.totalBet);
    writeInteger(writer, "totalWin", combined.totalWin);
    writeNumber(writer, "rtp", storage.getRtpInPercents());
    // The interval is centred on the storage's RTP, with its width taken from the per-round
    // statistics: an RTP of 96 with a half width of 0.5 gives 95.5 to 96.5. The low end is not
    // clamped at 0. If the half width is not finite, all three members become null.
    const double halfWidth = result.rounds.rtpHalfWidth95();
    writer.Key("rtpConfidence95");
    writer.StartObject();
    writeNumber(writer, "low", storage.getRtpInPercents() - halfWidth);
    writeNumber(writer, "high", storage.getRtpInPercents() + halfWidth);
    writeNumber(writer, "halfWidth", halfWidth);
    writer.EndObject();
    // The report's "Win Frequency": every bonus payout counts as a win of its own, so it is
    // above the share of spins that won.
    writeNumber(writer, "winFrequency", storage.getWinFrequencyInPercents());
    writeInteger(writer, "winCount", combined.winCount);
    // Each spin (paid or free) counted once, whatever it won.
    writeNumber(writer, "spinHitFrequency", storage.getSpinHitFrequencyInPercents());
    writeInteger(writer, "spinsWithWin", combined.spinsWithWin);
    // Each paid spin counted once with its free spins and bonus games.
    writeNumber(writer, "paidSpinHitFrequency",
                percentOf(result.rounds.winningRounds, result.rounds.rounds));
    writeInteger(writer, "winFromSpecialModes", storage.getWinForSpecialGameModes());
    writeNumber(writer, "maxWinPerBet", combined.maxWinPerBet);
    writer.Key("triggers");
    writer.StartObject();
    for (GameMode mode : storage.getGameModes()) {
        if (mode != GameMode::Default) {
            writeInteger(writer, gameModeName(mode),
                         storage.getOutputDataPerMode(mode).triggerCount);
        }
    }
    // A counter of its own, not the sum of the lines above, so it also includes triggers of modes
    // that the loop leaves out.
    writeInteger(writer, "total", storage.getTotalTriggerCount());
    writer.EndObject();
    writer.Key("modes");
    writer.StartObject();
    for (GameMode mode : storage.getGameModes()) {
        writer.Key(gameModeName(mode));
        writer.StartObject();
        writeModeFigures(writer, storage.getOutputDataPerMode(mode));
        writer.EndObject();
    }
    writer.EndObject();
    // Without a series of runs the key is absent, not null.
    if (result.runs) {
        // Each call computes the whole aggregate again, sorting every series, so the result is
        // fetched once and kept.
        const MultipleSimulationRunsOutcome runs = result.runs->getMultipleSimulationsOutcome();
        writer.Key("runsToZeroCoins");
        writer.StartObject();
        writeInteger(writer, "runs", runs.simulationsCount);
        writeNumber(writer, "meanSpins", runs.spins.mean);
        writeNumber(writer, "medianSpins", runs.spins.median);
        writeInteger(writer, "minSpins", runs.spins.min);
        writeInteger(writer, "maxSpins", runs.spins.max);
        writeNumber(writer, "meanRtp", runs.rtp.mean);
        writeNumber(writer, "meanStars", runs.stars.mean);
        writer.EndObject();
    }
    writer.Key("precisionReached");
    writer.Bool(result.precisionReached);
    writeNumber(writer, "seconds", result.seconds);
    // Free spins count towards the speed as well as paid ones: 250 spins in 0.5 seconds give 500.
    // A zero duration gives 0 where the division would give infinity.
    writeNumber(
        writer, "spinsPerSecond",
        result.seconds > 0.0 ? static_cast<double>(combined.spinsCount) / result.seconds : 0.0);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// On success `error` is left as it was; on failure it gets the path followed by the reason
// reported by FileUtils.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    std::string failure;
    if (engine::FileUtils::getInstance().writeStringToFile(text, path, &failure)) {
        return true;
    }
    error = path + ": cannot write: " + failure;
    return false;
}
