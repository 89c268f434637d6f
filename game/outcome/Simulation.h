#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/outcome/RoundStatistics.h"
#include "game/outcome/SimulatorMultipleRunOutcomeStorage.h"
#include "game/outcome/SimulatorOutcomeStorage.h"
#include "game/slot/LevelData.h"

// What to simulate. The level and the settings are shared read-only by all threads.
struct SimulationRequest {
    const LevelData* level = nullptr;
    const GameSettingsManager* settings = nullptr;
    std::vector<std::vector<int>> magiLairData;  // empty: the card game's built-in values
    std::vector<float> pickAnObjectData;         // empty: the built-in multipliers
    // Paid spins (base-game spins); the free spins and bonus games they lead to are played to
    // the end on top. With runs to zero coins: the most paid spins one run may take.
    long long paidSpins = 0;
    long long bet = 0;         // ignored with autoMaxBet
    bool autoMaxBet = false;   // the bet follows the player's maximum bet for the star level
    long long runsToZero = 0;  // > 0: that many runs, each until the balance is below the bet
    std::uint32_t seed = 0;
    // Each thread holds a whole engine and its statistics, so memory grows with the threads;
    // beyond MAX_THREADS they would only add memory (the figures do not depend on the thread
    // count), and a run uses at most that many.
    static constexpr int MAX_THREADS = 128;
    int threads = 1;
    // A round (a paid spin and the free spins it leads to) longer than this is ended there and
    // counted in SimulationResult::cutRounds: a machine whose free spins retrigger more than
    // they spend must not hang the tool, nor play its next paid spins for free.
    static constexpr long long MAX_SPINS_PER_ROUND = 1'000'000;
    long long maxSpinsPerRound = MAX_SPINS_PER_ROUND;
    // Paid spins per chunk. Chunks are fixed and seeded from the seed and the chunk number,
    // so a seed gives the same figures for any thread count.
    long long chunkSpins = 1 << 16;
    // > 0: stop once the 95% confidence interval of the RTP is narrower than +/- this many
    // percentage points (checked after each chunk, in chunk order).
    double precision = 0.0;
    // One of several processes of a run (under MPI): rank 0 deals the chunks to every process
    // as they ask and merges them all in chunk order, so the figures are those of one process;
    // the others play what they are dealt and hand it back through `transport`. Fixed-bet runs
    // only (no runs to zero, no auto max bet, no precision stop).
    int rank = 0;
    int ranks = 1;
    class ChunkTransport* transport = nullptr;
};

// What rank 0 hears from the other processes of a run.
struct ChunkMessage {
    enum Kind { NONE, REQUEST, RESULT };
    Kind kind = NONE;
    int rank = 0;
    int wanted = 0;        // REQUEST: chunks the rank can take
    long long chunk = -1;  // RESULT: which chunk
    std::string bytes;     // RESULT: its raw figures
};

// Carries chunk numbers to the processes of a run and their figures back to rank 0. Each call
// returns false, with `failure` naming the rank, when the other side cannot be reached.
class ChunkTransport {
public:
    virtual ~ChunkTransport() = default;
    // Ranks above 0: ask rank 0 for up to `wanted` chunks.
    virtual bool requestChunks(int wanted, std::string& failure) = 0;
    // Ranks above 0: the answer to the last request, if it has come (none left: empty).
    virtual bool pollAssignment(bool& arrived, std::vector<long long>& chunks,
                                std::string& failure) = 0;
    // Ranks above 0: hands a played chunk's figures to rank 0.
    virtual bool sendChunk(long long chunk, const std::string& bytes, std::string& failure) = 0;
    // Rank 0: the next message from any rank, or NONE.
    virtual bool poll(ChunkMessage& message, std::string& failure) = 0;
    // Rank 0: deals chunks to a rank that asked (empty: none are left).
    virtual bool assign(int rank, const std::vector<long long>& chunks, std::string& failure) = 0;
};

struct SimulationProgress {
    long long spinsDone = 0;  // paid and free spins
    long long paidSpinsDone = 0;
    double seconds = 0.0;
    double runningRtp = 0.0;  // of every spin played so far, on all threads
};

struct RunningRtpPoint {
    long long paidSpins = 0;
    double rtp = 0.0;
};

struct SimulationResult {
    SimulatorOutcomeStorage storage;                  // merged and calculated
    std::unique_ptr<PlayerProgressManager> progress;  // the player after the run
    RoundStatistics rounds;
    std::vector<RunningRtpPoint> runningRtp;                   // after each chunk
    std::unique_ptr<SimulatorMultipleRunOutcomeStorage> runs;  // with runs to zero coins
    long long paidSpins = 0;
    long long chunks = 0;
    int threads = 0;          // simulation threads the run used
    long long cutRounds = 0;  // rounds ended at maxSpinsPerRound
    bool precisionReached = false;
    double seconds = 0.0;
    std::vector<std::string> warnings;
    // Set when another process of the run failed: the figures are incomplete.
    std::string failure;
};

// Runs the simulation on request.threads threads (the calling thread only merges and reports
// progress). `onProgress` is called on the calling thread, at most every `progressInterval`
// seconds.
SimulationResult runSimulation(
    const SimulationRequest& request,
    const std::function<void(const SimulationProgress&)>& onProgress = {},
    double progressInterval = 0.25);

// Seed of chunk `chunk` of a run seeded with `seed`, for generator `stream` (0 slot engine,
// 1 card game, 2 pick-an-object, 3 hidden selection).
std::uint32_t chunkSeed(std::uint32_t seed, long long chunk, int stream);
