/*
 * Plays a requested number of paid spins, or a number of runs until the coins are gone, split into
 * numbered chunks that worker threads play independently. A SpinSession plays the rounds of one
 * chunk into a ChunkResult; runSimulation() deals the chunk numbers, collects the results under
 * one mutex and merges them strictly in chunk order. With several processes, rank 0 deals and
 * merges while the others play and send their chunks back encoded. Since a chunk's seeds come from
 * the run's seed and the chunk number, the way chunks are shared out does not enter the figures.
 */
#include "game/outcome/Simulation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/events/EventDispatcher.h"
#include "game/bonus/BonusGamePickAnObjectSimulator.h"
#include "game/bonus/BonusGameRandom.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/outcome/StatisticsCodec.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"

namespace {

// The tag gives the hidden-selection draws a generator type of their own, which a session seeds
// from stream 3.
struct HiddenSelectionTag {};
using HiddenSelectionRandom = BonusGameRandom<HiddenSelectionTag>;

constexpr int kHiddenSelectionChoices = 5;

// The SplitMix64 step: neighbouring inputs give unrelated outputs, and the unsigned arithmetic
// wraps by definition. Changing a constant or a shift changes the spins that a given seed plays.
std::uint64_t splitMix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The bonus games and the player take int amounts. A bet of 3,000,000,000 becomes 2,147,483,647
// here instead of wrapping to a negative number.
int clampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// What the progress line shows while chunks are still running: added by every thread.
struct LiveCounters {
    std::atomic<long long> spins{0};
    std::atomic<long long> totalBet{0};
    std::atomic<long long> totalWin{0};
};

// Filled by one thread without locking, then handed to the merging thread through the map of
// finished chunks. The fields in the second half stay at their defaults unless the run's mode uses
// them.
struct ChunkResult {
    SimulatorOutcomeStorage storage;
    RoundStatistics rounds;
    long long xpUnits = 0;  // experience earned, for the fixed-bet player replay
    long long paidSpins = 0;
    long long spins = 0;
    // One run to zero coins.
    long long runSpins = 0;
    int runStars = 0;
    double runRtp = 0.0;
    double runSpecialWin = 0.0;
    double runWinFrequency = 0.0;
    std::vector<std::string> warnings;
    long long cutRounds = 0;
    std::unique_ptr<PlayerProgressManager> player;  // runs to zero and auto max bet
    bool precisionReached = false;                  // auto max bet only
};

// One chunk's engine: its own event bus, game mode manager, outcome storage, spinner and
// generators (seeded for the chunk); only the level and the settings are shared.
class SpinSession {
public:
    SpinSession(const SimulationRequest& request, long long chunk, ChunkResult& result,
                LiveCounters& live)
        : m_request(request),
          m_result(result),
          m_live(live),
          m_modes(m_dispatcher),
          m_spinner(m_modes, result.storage) {
        // Streams 0 to 3 give the four generators different seeds for the same chunk. Swapping two
        // stream numbers would change the outcome of existing seeds.
        RandomNumberGenerator::seed(chunkSeed(request.seed, chunk, 0));
        MagiLairBonusGameSimulator::seed(chunkSeed(request.seed, chunk, 1));
        BonusGamePickAnObjectSimulator::seed(chunkSeed(request.seed, chunk, 2));
        HiddenSelectionRandom::seed(chunkSeed(request.seed, chunk, 3));
        result.storage.reset(request.settings->getStartingCredits(), *request.level);
        m_modes.setLevelData(request.level);
    }
    // Counts the spins since the last full batch. After 10,000 spins two flushes have reported
    // 8,192, and this one adds the remaining 1,808. It reads the chunk's storage, so the
    // ChunkResult must outlive the session.
    ~SpinSession() { flushSpinCounter(); }

    // A paid spin and every free spin and bonus game it leads to. Returns the coins won.
    long long playRound(long long bet, PlayerProgressManager* player) {
        long long win = 0;
        long long spins = 0;
        long long freeSpins = 0;
        long long freeSpinWin = 0;
        long long paidSpinReels = 0;
        long long paidSpinLines = 0;
        long long freeSpinReels = 0;
        long long bonusWin = 0;
        do {
            int rubies = 0;
            // Read before the spin, because the spin itself may start or end the free spins. A
            // free spin that ends the round is still booked as free, and the paid spin that starts
            // it as paid.
            const bool paid = m_modes.getCurrentGameMode() != GameMode::FreeSpin;
            if (player != nullptr && paid) {
                // The bet leaves the balance before the spin and on paid spins only; the win comes
                // back in earnExperience().
                player->changeCreditsBy(-bet, false, false);
            }
            const long long spinWin = spinOnce(bet, rubies);
            win += spinWin;
            bonusWin += m_lastBonusWin;
            if (paid) {
                // A spin's win includes its bonus games, so they are taken out to get the reels'
                // share. A spin winning 500 of which a bonus game paid 300 adds 200 here and 300
                // to the bonus part.
                paidSpinReels += spinWin - m_lastBonusWin;
                paidSpinLines += m_result.storage.getCurrentSpinLineWinCredits();
            } else {
                ++freeSpins;
                // This total keeps bonus games won during free spins, while the next one leaves
                // them out, so that the parts passed to addParts() do not overlap.
                freeSpinWin += spinWin;
                freeSpinReels += spinWin - m_lastBonusWin;
            }
            earnExperience(bet, rubies, spinWin, player);
            ++spins;
        } while (m_modes.getCurrentGameMode() == GameMode::FreeSpin &&
                 spins < m_request.maxSpinsPerRound);
        if (m_modes.getCurrentGameMode() == GameMode::FreeSpin) {
            // Cut here and back to the base game, so the next paid spin is charged.
            m_modes.endRound();
            // The post-increment lets the first cut in a chunk add the warning, while later cuts
            // are just counted.
            if (m_result.cutRounds++ == 0) {
                m_result.warnings.push_back("a free-spin round was cut after " +
                                            std::to_string(m_request.maxSpinsPerRound) +
                                            " spins; the free spins of this machine may never end");
            }
        }
        m_result.paidSpins += 1;
        // Guards the divisions below: a round without a bet counts as a paid spin but has no win
        // per bet.
        if (bet > 0) {
            const double b = static_cast<double>(bet);
            // What the paid spin's reels won beyond the line pays is booked as scatter. For a bet
            // of 10 with 70 from the reels, 50 of it from lines, the two parts are 5 and 2 bets.
            m_result.rounds.addParts(static_cast<double>(paidSpinLines) / b,
                                     static_cast<double>(paidSpinReels - paidSpinLines) / b,
                                     static_cast<double>(freeSpinReels) / b,
                                     static_cast<double>(bonusWin) / b);
            if (freeSpins > 0) {
                m_result.rounds.addFreeSpinRound(freeSpins, static_cast<double>(freeSpinWin) / b);
            }
        }
        return win;
    }

private:
    long long spinOnce(long long bet, int& rubies) {
        SimulatorOutcomeStorage& storage = m_result.storage;
        // Opens the spin in the storage before the spinner books wins into it; closeSpin() is its
        // counterpart and has to be reached on both ways out of this method.
        storage.spinIsStarting(bet);
        m_spinner.spin();
        rubies = storage.getCurrentSpinRubiesCount();
        long long bonusWin = 0;
        const std::vector<TriggerTransition>& fired =
            m_spinner.getTriggerDetector().getTriggerTransitions();
        // Cleared before the early return, since playRound() reads it after each spin and would
        // otherwise book the previous spin's bonus win again.
        m_lastBonusWin = 0;
        if (leavesModeUnchanged(fired)) {
            return closeSpin(0);
        }
        UpdatedTransitions updated = m_modes.updateGameMode(fired);
        // Transitions can queue up behind a bonus game. Bonus games are played within this spin,
        // one per pass; a transition to another mode ends the loop, because that mode is played by
        // the spins that follow.
        while (updated.startedTransition) {
            const TriggerTransition started = *updated.startedTransition;
            storage.addTrigger(started.targetMode);
            if (started.transitionType == TransitionType::HiddenSelectionPopup &&
                !started.rewardOptions.values.empty()) {
                // The player opens one of the (first five) hidden amounts; it replaces the
                // free spins left.
                const int choices = std::min<int>(
                    kHiddenSelectionChoices, static_cast<int>(started.rewardOptions.values.size()));
                m_modes.setFreeSpinsLeft(
                    started.rewardOptions
                        .values[static_cast<std::size_t>(HiddenSelectionRandom::index(choices))]);
            }
            // Comes after the trigger is counted and the hidden amount is set, so modes other than
            // a bonus game get both before the loop ends.
            if (started.targetMode != GameMode::BonusGame) {
                break;
            }
            const int win = playBonusGame(m_modes.getBonusGameName(), bet);
            storage.addBonusGameWin(win);
            bonusWin += win;
            // As after a bonus game in the game: end it and take the next pending transition.
            updated = m_modes.updateGameMode({});
        }
        m_lastBonusWin = bonusWin;
        return closeSpin(bonusWin);
    }

    long long closeSpin(long long bonusWin) {
        SimulatorOutcomeStorage& storage = m_result.storage;
        storage.spinIsEnded();
        // Counts paid and free spins alike, unlike paidSpins, which grows once per round.
        m_result.spins += 1;
        // Batching keeps the threads from contending for the shared counters on each spin, at the
        // price of a progress line that lags by up to 4,095 spins per session.
        if (++m_unflushedSpins == 4096) {
            flushSpinCounter();
        }
        // The bonus win is added by hand because the storage's figure for the current spin does
        // not carry it.
        return storage.getCurrentSpinWinCredits() + bonusWin;
    }

    // Most spins fire no trigger in a mode that does not count down (the base game). Then the
    // mode manager's update changes nothing: no transition starts or ends, the free-spin count
    // stays, and all it does is announce that count on this session's own bus, where only the
    // spinner listens, and only to mode changes. Skipping it saves over a third of the per-spin
    // cost around the spinner; the outcome is the same spin for spin.
    bool leavesModeUnchanged(const std::vector<TriggerTransition>& fired) const {
        const GameMode mode = m_modes.getCurrentGameMode();
        return fired.empty() && !m_modes.isThereAnyPendingTransitions() &&
               mode != GameMode::FreeSpin && mode != GameMode::BonusGame;
    }

    int playBonusGame(const std::string& name, long long bet) {
        if (name == BonusGamesManager::MAGI_LAIR) {
            int win = 0;
            int detail = 0;
            MagiLairGameHandler::simulateMagiGame(clampToInt(bet), win, detail,
                                                  m_request.magiLairData);
            return win;
        }
        if (name == BonusGamesManager::PICK_AN_OBJECT) {
            return BonusGamePickAnObjectSimulator::simulate(clampToInt(bet),
                                                            m_request.pickAnObjectData);
        }
        // One warning per session is enough; runSimulation() also drops equal texts from different
        // chunks when it merges.
        if (!m_warnedUnknownBonus) {
            m_warnedUnknownBonus = true;
            m_result.warnings.push_back("bonus game \"" + name +
                                        "\" is not known; it was booked as paying nothing");
        }
        return 0;
    }

    void earnExperience(long long bet, int rubies, long long win, PlayerProgressManager* player) {
        const GameSettingsManager& settings = *m_request.settings;
        // A real player gets experience and coins at once, because the next bet may depend on
        // them. Without one, the experience is just added up and replayPlayer() turns the total
        // into levels after the run. Free spins come through here too, with the bet of their paid
        // spin.
        if (player != nullptr) {
            player->addXpForSpin(clampToInt(bet));
            if (rubies > 0) {
                player->addXpForRubies(clampToInt(bet * rubies));
            }
            player->changeCreditsBy(win, false, false);
            return;
        }
        // The starting value of -1 matches no real bet, so the first spin fetches the figure.
        if (bet != m_xpBet) {
            // The experience per spin depends on the bet alone; a fixed-bet run asks once.
            m_xpBet = bet;
            // Experience is cut to whole units before it is summed, so the total over the chunks
            // is exact integer arithmetic.
            m_xpPerSpin = static_cast<long long>(settings.getXpPerSpin(bet));
        }
        m_result.xpUnits += m_xpPerSpin;
        if (rubies > 0) {
            m_result.xpUnits += static_cast<long long>(settings.getXpPerRuby(bet * rubies));
        }
    }

    void flushSpinCounter() {
        const SimulatorOutputData& combined = m_result.storage.getCombinedOutputData();
        // Only the growth since the last flush is added, since the storage holds running totals
        // and the counters are shared. Relaxed order is enough: the counters feed the progress
        // line, while the results themselves change hands under the mutex.
        m_live.spins.fetch_add(m_unflushedSpins, std::memory_order_relaxed);
        m_live.totalBet.fetch_add(combined.totalBet - m_flushedBet, std::memory_order_relaxed);
        m_live.totalWin.fetch_add(combined.totalWin - m_flushedWin, std::memory_order_relaxed);
        m_flushedBet = combined.totalBet;
        m_flushedWin = combined.totalWin;
        m_unflushedSpins = 0;
    }

    const SimulationRequest& m_request;
    ChunkResult& m_result;
    LiveCounters& m_live;
    long long m_unflushedSpins = 0;
    long long m_flushedBet = 0;
    long long m_flushedWin = 0;
    long long m_xpBet = -1;
    long long m_xpPerSpin = 0;
    bool m_warnedUnknownBonus = false;
    long long m_lastBonusWin = 0;  // coins the last spin's bonus games paid
    // Members are built in the order they are declared: the mode manager takes the dispatcher and
    // the spinner takes the mode manager, so these three must stay in this order. They are also
    // destroyed in reverse, users first.
    engine::EventDispatcher m_dispatcher;
    GameModeManager m_modes;
    Spinner m_spinner;
};

long long autoMaxBet(const PlayerProgressManager& player) {
    const auto& bets = player.getValidBetsForPlayer();
    // Takes the last bet of the list as the highest. An empty list gives 0, which ends a run to
    // zero coins.
    return bets.empty() ? 0 : bets.back();
}

void runChunk(const SimulationRequest& request, long long chunk, long long paidSpins,
              ChunkResult& result, LiveCounters& live) {
    SpinSession session(request, chunk, result, live);
    const GameSettingsManager& settings = *request.settings;
    if (request.runsToZero > 0) {
        result.player = std::make_unique<PlayerProgressManager>(settings, nullptr, false);
        PlayerProgressManager& player = *result.player;
        // In this mode paidSpins is a cap for one run, not a total to share out. A run also ends
        // when the coins no longer cover the bet: 90 coins at a bet of 100 stop it with 90 left.
        for (long long i = 0; i < paidSpins; ++i) {
            const long long bet = request.autoMaxBet ? autoMaxBet(player) : request.bet;
            if (bet <= 0 || player.getCurrentCredits() < bet) {
                break;
            }
            session.playRound(bet, &player);
        }
        // Has to come before the percentages below are read from the storage.
        result.storage.calculateOutputData();
        result.runSpins = result.storage.getSpinsCount();
        result.runStars = player.getCurrentStars();
        result.runRtp = result.storage.getRtpInPercents();
        result.runSpecialWin = result.storage.getWinForSpecialGameModesInPercents();
        result.runWinFrequency = result.storage.getWinFrequencyInPercents();
        return;
    }
    if (request.autoMaxBet) {
        // The bet follows the player's star level, so the whole run is one sequential chunk.
        result.player = std::make_unique<PlayerProgressManager>(settings, nullptr, false);
        PlayerProgressManager& player = *result.player;
        for (long long i = 0; i < paidSpins; ++i) {
            const long long bet = autoMaxBet(player);
            const long long win = session.playRound(bet, &player);
            result.rounds.add(static_cast<double>(win) / static_cast<double>(bet));
            // One sequence cannot stop between chunks, so it checks the precision itself.
            if (request.precision > 0.0 && (i + 1) % 10000 == 0 &&
                result.rounds.rtpHalfWidth95() < request.precision) {
                result.precisionReached = true;
                break;
            }
        }
        return;
    }
    const double bet = static_cast<double>(request.bet);
    for (long long i = 0; i < paidSpins; ++i) {
        // No player is passed, so a fixed-bet run plays all its spins however far the losses go.
        // The coins are settled afterwards from the totals.
        result.rounds.add(static_cast<double>(session.playRound(request.bet, nullptr)) / bet);
    }
}

// The player after a fixed-bet run: the experience of every spin added in small steps, as the
// game adds it, with a level-up (and its coins) at each star's limit.
std::unique_ptr<PlayerProgressManager> replayPlayer(const GameSettingsManager& settings,
                                                    long long xpUnits, long long coinDelta) {
    // Starts from a new player, whose own experience counts towards the first limit.
    auto player = std::make_unique<PlayerProgressManager>(settings, nullptr, false);
    double remaining = static_cast<double>(player->getCurrentXp()) + static_cast<double>(xpUnits);
    int stars = player->getCurrentStars();
    long long levelUpCoins = 0;
    // The bound ends the loop even if the settings keep giving limits too small to use up the
    // experience.
    for (int guard = 0; guard < 100000; ++guard) {
        const double limit = settings.getXpLimitForStar(stars);
        // A limit of zero, below zero or NaN means no further star. With limits of 100 and 150 and
        // then 200, an experience of 300 gains two stars and leaves 50.
        if (!(limit > 0.0) || remaining < limit) {
            break;
        }
        remaining -= limit;
        ++stars;
        // The star count has already gone up, so the reward is worked out from the bet limit of
        // the star just reached.
        levelUpCoins += PlayerProgressManager::levelUpReward(settings.getMaxBetCoeff(),
                                                             settings.getMaxBetForStars(stars));
    }
    player->updatePlayerStarLevel(stars);
    // Adds the difference so that the player ends up at the remainder: 20 held and 50 remaining
    // means adding 30. The star level is set first because the remainder is counted from that
    // star.
    player->addXp(static_cast<float>(remaining) - player->getCurrentXp());
    player->changeCreditsBy(levelUpCoins + coinDelta, false, false);
    return player;
}

// Writes the fields in the order decodeChunk() reads them, with nothing in the bytes to name them,
// so both functions must change together and all processes must run the same layout.
std::string encodeChunk(const ChunkResult& chunk) {
    std::string bytes;
    ByteWriter writer(bytes);
    chunk.storage.encode(writer);
    encodeRounds(writer, chunk.rounds);
    writer.pod(chunk.xpUnits);
    writer.pod(chunk.paidSpins);
    writer.pod(chunk.spins);
    writer.pod(chunk.cutRounds);
    writer.pod(static_cast<std::uint64_t>(chunk.warnings.size()));
    for (const std::string& warning : chunk.warnings) {
        writer.text(warning);
    }
    return bytes;
}

// The caller resets the storage for the level before decoding into it. Single reads go unchecked
// because the reader remembers a failure, which the last line returns; bytes left over also count
// as damage.
bool decodeChunk(const std::string& bytes, ChunkResult& chunk) {
    ByteReader reader(bytes.data(), bytes.size());
    chunk.storage.decode(reader);
    decodeRounds(reader, chunk.rounds);
    reader.pod(chunk.xpUnits);
    reader.pod(chunk.paidSpins);
    reader.pod(chunk.spins);
    reader.pod(chunk.cutRounds);
    std::uint64_t warnings = 0;
    reader.pod(warnings);
    // Testing the reader in the loop condition ends it early when a damaged count promises far
    // more warnings than the bytes hold.
    for (std::uint64_t i = 0; i < warnings && reader.ok(); ++i) {
        std::string warning;
        if (reader.text(warning)) {
            chunk.warnings.push_back(std::move(warning));
        }
    }
    return reader.ok() && reader.atEnd();
}

}  // namespace

// The inner number is unique per chunk and stream: chunk 2 with stream 3 gives 11, chunk 3 with
// stream 0 gives 12. A fifth stream would collide with the next chunk's stream 0 unless the factor
// 4 grows as well.
std::uint32_t chunkSeed(std::uint32_t seed, long long chunk, int stream) {
    const std::uint64_t mixed = splitMix64(
        (static_cast<std::uint64_t>(seed) << 32) ^
        splitMix64(static_cast<std::uint64_t>(chunk) * 4 + static_cast<std::uint64_t>(stream)));
    return static_cast<std::uint32_t>(mixed >> 32);
}

SimulationResult runSimulation(const SimulationRequest& request,
                               const std::function<void(const SimulationProgress&)>& onProgress,
                               double progressInterval) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    SimulationResult result;
    result.storage.reset(request.settings->getStartingCredits(), *request.level);

    const bool runsMode = request.runsToZero > 0;
    const bool sequential = !runsMode && request.autoMaxBet;
    // The chunk size is part of what a seed means: another size starts the generators anew at
    // other spins and so gives other results.
    const long long chunkSpins = std::max<long long>(1, request.chunkSpins);
    long long chunkCount = 0;
    if (runsMode) {
        chunkCount = request.runsToZero;
        result.runs = std::make_unique<SimulatorMultipleRunOutcomeStorage>(request.runsToZero);
    } else if (sequential) {
        chunkCount = request.paidSpins > 0 ? 1 : 0;
    } else {
        // Rounds up: 25,000 spins in chunks of 10,000 make 3 chunks, and the last one gets the
        // 5,000 left over.
        chunkCount = (request.paidSpins + chunkSpins - 1) / chunkSpins;
    }
    auto paidSpinsOfChunk = [&](long long chunk) {
        if (runsMode || sequential) {
            return request.paidSpins;
        }
        return std::min(chunkSpins, request.paidSpins - chunk * chunkSpins);
    };

    // With several processes rank 0 deals chunks to the others as they ask for them (a busier
    // host simply asks less often) and merges every chunk in chunk order.
    const int ranks = std::max(1, request.ranks);
    const int rank = std::clamp(request.rank, 0, ranks - 1);
    const bool dealer = rank == 0;
    // More threads than chunks would have nothing to do. The inner max keeps the upper limit at 1
    // or more when there are no chunks, as clamp needs an upper bound not below the lower.
    const int threads = static_cast<int>(std::clamp<long long>(
        request.threads, 1,
        std::min<long long>(std::max<long long>(chunkCount, 1), SimulationRequest::MAX_THREADS)));
    result.threads = threads;
    // Guards the finished map, the chunk counters, the assigned queue and the flags below. The
    // result needs no lock, as the calling thread alone writes it.
    std::mutex mutex;
    std::condition_variable changed;
    std::map<long long, std::unique_ptr<ChunkResult>> finished;
    long long nextChunk = 0;  // rank 0: the next chunk to play or deal
    long long merged = 0;
    std::deque<long long> assigned;  // ranks above 0: chunks dealt to this process
    long long running = 0;           // ranks above 0: chunks being played
    bool noMore = false;             // ranks above 0: rank 0 has no chunks left
    bool stop = false;
    LiveCounters live;
    LiveCounters remote;  // chunks merged from other processes

    // Chunks that may be dealt ahead of the merge, so memory stays bounded (a chunk's figures
    // are a few kilobytes).
    const long long lookahead = 4LL * threads * (ranks > 1 ? 4 * ranks : 1);
    auto worker = [&] {
        for (;;) {
            long long chunk = 0;
            {
                std::unique_lock lock(mutex);
                if (dealer) {
                    // Waits while the window is full. The merge loop opens it again by raising the
                    // merged count and notifying.
                    changed.wait(lock, [&] {
                        return stop || nextChunk >= chunkCount || nextChunk < merged + lookahead;
                    });
                    if (stop || nextChunk >= chunkCount) {
                        return;
                    }
                    // Taken under the lock, so a chunk number goes to one thread or, through the
                    // dealing loop, to one other process.
                    chunk = nextChunk++;
                } else {
                    // After the last assignment the queue is still played to its end; a worker
                    // leaves when it is empty or when the run is stopped.
                    changed.wait(lock, [&] { return stop || noMore || !assigned.empty(); });
                    if (stop || assigned.empty()) {
                        return;
                    }
                    chunk = assigned.front();
                    assigned.pop_front();
                    ++running;
                }
            }
            // The chunk is played without the lock, which is held just to take a number and to
            // hand over the result.
            auto chunkResult = std::make_unique<ChunkResult>();
            runChunk(request, chunk, paidSpinsOfChunk(chunk), *chunkResult, live);
            {
                std::lock_guard lock(mutex);
                finished.emplace(chunk, std::move(chunkResult));
                if (!dealer) {
                    // Must happen in the same locked step as the handover. Otherwise the sending
                    // loop could see nothing running and nothing finished, and leave before this
                    // chunk was sent.
                    --running;
                }
            }
            // Workers and the calling thread wait on the same condition, so waking a single waiter
            // could pick one that has nothing to do.
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back(worker);
    }

    long long xpUnits = 0;
    auto lastReport = Clock::now();
    // Runs on the calling thread and without the mutex, so a slow callback does not hold up the
    // workers. The spin count includes chunks still being played, while the paid spins are those
    // already merged.
    auto report = [&](bool force) {
        if (!onProgress) {
            return;
        }
        const auto now = Clock::now();
        if (!force && std::chrono::duration<double>(now - lastReport).count() < progressInterval) {
            return;
        }
        lastReport = now;
        SimulationProgress progress;
        progress.spinsDone = live.spins.load(std::memory_order_relaxed) + remote.spins.load();
        progress.paidSpinsDone = result.paidSpins;
        progress.seconds = std::chrono::duration<double>(now - start).count();
        const long long bet =
            live.totalBet.load(std::memory_order_relaxed) + remote.totalBet.load();
        const long long win =
            live.totalWin.load(std::memory_order_relaxed) + remote.totalWin.load();
        progress.runningRtp =
            bet > 0 ? static_cast<double>(win) * 100.0 / static_cast<double>(bet) : 0.0;
        onProgress(progress);
    };
    // MPI is only called from this thread; while it waits for messages it looks often.
    const auto poll = ranks > 1 ? std::chrono::microseconds(250) : std::chrono::microseconds(50000);
    // Called with the mutex held, because it sets the stop flag that the workers read.
    auto fail = [&](const std::string& failure) {
        result.failure = failure;
        stop = true;
    };

    if (!dealer) {
        // Ask for chunks while short of work, play them, hand each on to rank 0.
        std::unique_lock lock(mutex);
        bool asked = false;
        while (!stop) {
            // Results go out before anything else is looked at, so the loop cannot end while one
            // is waiting to be sent.
            if (!finished.empty()) {
                auto first = finished.begin();
                const long long chunk = first->first;
                std::unique_ptr<ChunkResult> done = std::move(first->second);
                finished.erase(first);
                // The lock is released during transport calls so that the workers can go on taking
                // and finishing chunks.
                lock.unlock();
                std::string failure;
                const bool sent = request.transport->sendChunk(chunk, encodeChunk(*done), failure);
                lock.lock();
                if (!sent) {
                    fail(failure);
                }
                continue;
            }
            if (noMore && assigned.empty() && running == 0) {
                break;
            }
            const long long have = static_cast<long long>(assigned.size()) + running;
            std::string failure;
            // Keeps about two chunks per thread in hand: with 8 threads and 5 chunks left it asks
            // for 11. The flag allows one open request at a time.
            if (!noMore && !asked && have < 2LL * threads) {
                lock.unlock();
                const bool ok = request.transport->requestChunks(
                    static_cast<int>(2LL * threads - have), failure);
                lock.lock();
                if (!ok) {
                    fail(failure);
                    break;
                }
                asked = true;
            }
            if (asked) {
                bool arrived = false;
                std::vector<long long> chunks;
                lock.unlock();
                const bool ok = request.transport->pollAssignment(arrived, chunks, failure);
                lock.lock();
                if (!ok) {
                    fail(failure);
                    break;
                }
                if (arrived) {
                    asked = false;
                    // An empty assignment is the signal that no chunks are left, so it ends the
                    // asking rather than causing a new request.
                    noMore = chunks.empty();
                    assigned.insert(assigned.end(), chunks.begin(), chunks.end());
                    changed.notify_all();
                    continue;
                }
            }
            changed.wait_for(lock, poll);
        }
        stop = true;
    } else {
        std::unique_lock lock(mutex);
        std::vector<std::pair<int, int>> asking;  // rank, chunks wanted
        int ranksDone = 0;                        // told that no chunks are left
        // Having merged everything is not enough to stop: the other ranks keep asking until they
        // receive an empty deal, so rank 0 stays until each has had one.
        while (!stop && (merged < chunkCount || ranksDone < ranks - 1)) {
            bool busy = false;
            if (ranks > 1) {
                ChunkMessage message;
                std::string failure;
                lock.unlock();
                bool ok = request.transport->poll(message, failure);
                std::unique_ptr<ChunkResult> chunk;
                if (ok && message.kind == ChunkMessage::RESULT) {
                    chunk = std::make_unique<ChunkResult>();
                    // Prepares the storage for this level before the decoded figures go in, as a
                    // session does for a chunk played here.
                    chunk->storage.reset(request.settings->getStartingCredits(), *request.level);
                    if (!decodeChunk(message.bytes, *chunk)) {
                        ok = false;
                        failure = "rank " + std::to_string(message.rank) + " sent chunk " +
                                  std::to_string(message.chunk) + " damaged";
                    }
                }
                lock.lock();
                if (!ok) {
                    fail(failure);
                    break;
                }
                busy = message.kind != ChunkMessage::NONE;
                if (chunk) {
                    // Counted on arrival, not at the merge, so the progress line includes chunks
                    // that still wait for an earlier one.
                    remote.spins += chunk->spins;
                    remote.totalBet += chunk->storage.getCombinedOutputData().totalBet;
                    remote.totalWin += chunk->storage.getCombinedOutputData().totalWin;
                    finished.emplace(message.chunk, std::move(chunk));
                } else if (message.kind == ChunkMessage::REQUEST) {
                    asking.emplace_back(message.rank, message.wanted);
                }
                for (auto it = asking.begin(); it != asking.end();) {
                    std::vector<long long> deal;
                    // May deal fewer chunks than asked for when the window is nearly full; the
                    // other rank then asks again.
                    while (static_cast<int>(deal.size()) < it->second && nextChunk < chunkCount &&
                           nextChunk < merged + lookahead) {
                        deal.push_back(nextChunk++);
                    }
                    // An empty deal would tell the rank that the work is over, so while chunks
                    // remain the request is kept for a later pass.
                    if (deal.empty() && nextChunk < chunkCount) {
                        ++it;  // answered once the merge has caught up
                        continue;
                    }
                    const int to = it->first;
                    it = asking.erase(it);
                    lock.unlock();
                    ok = request.transport->assign(to, deal, failure);
                    lock.lock();
                    if (!ok) {
                        break;
                    }
                    ranksDone += deal.empty() ? 1 : 0;
                }
                if (!ok) {
                    fail(failure);
                    break;
                }
            }
            // Takes the next chunk in order and no other: with 0 and 2 finished, 0 is merged and 2
            // stays in the map until 1 arrives.
            while (!stop && finished.count(merged) != 0) {
                busy = true;
                std::unique_ptr<ChunkResult> chunk = std::move(finished[merged]);
                finished.erase(merged);
                // Merging works on the result and on a chunk this thread now owns, so the workers
                // need not wait for it.
                lock.unlock();
                // Chunks merge in their order, so the sums are the same for any thread count.
                result.storage.merge(chunk->storage);
                result.rounds.merge(chunk->rounds);
                result.paidSpins += chunk->paidSpins;
                xpUnits += chunk->xpUnits;
                result.cutRounds += chunk->cutRounds;
                for (auto& warning : chunk->warnings) {
                    if (std::find(result.warnings.begin(), result.warnings.end(), warning) ==
                        result.warnings.end()) {
                        result.warnings.push_back(std::move(warning));
                    }
                }
                if (chunk->player) {
                    result.progress = std::move(chunk->player);  // the last run's player
                }
                if (runsMode) {
                    result.runs->addSimulationOutcome(chunk->runSpins, chunk->runStars,
                                                      chunk->runRtp, chunk->runSpecialWin,
                                                      chunk->runWinFrequency);
                }
                // One point per merged chunk, giving the course of the RTP over the paid spins.
                result.runningRtp.push_back({result.paidSpins, result.storage.getRtpInPercents()});
                result.precisionReached = result.precisionReached || chunk->precisionReached;
                // The minimum of 10,000 rounds keeps a lucky, narrow spread in a small sample from
                // ending the run.
                const bool precise = request.precision > 0.0 && !runsMode &&
                                     result.rounds.rounds >= 10000 &&
                                     result.rounds.rtpHalfWidth95() < request.precision;
                lock.lock();
                // Raised after the merge is complete and under the lock, since it moves the window
                // that lets workers take further chunks.
                ++merged;
                if (precise) {
                    result.precisionReached = true;
                    // Chunks finished beyond this one are dropped, so the stopping point depends
                    // on the chunk order and not on which thread was faster.
                    stop = true;
                }
                changed.notify_all();
            }
            if (!busy) {
                // The timeout keeps the progress line and the messages going while the next chunk
                // in order is still being played.
                changed.wait_for(lock, poll, [&] { return finished.count(merged) != 0; });
            }
            lock.unlock();
            report(false);
            lock.lock();
        }
        stop = true;
    }
    changed.notify_all();
    for (auto& thread : pool) {
        // The workers use this function's locals, so they must be gone before it returns. A chunk
        // already being played is finished first, even after a stop.
        thread.join();
    }
    // Ranks above 0 merge nothing, so they report 0 chunks and totals without any spins.
    result.chunks = merged;
    result.storage.calculateOutputData();
    // The merged storage reports the bet of the run, not of its last chunk.
    result.storage.spinIsStarting(request.autoMaxBet ? 0 : request.bet);
    const SimulatorOutputData& combined = result.storage.getCombinedOutputData();
    if (runsMode || sequential) {
        // No player came from a chunk, for example because there were no chunks; a new one without
        // gains stands in.
        if (!result.progress) {
            result.progress = replayPlayer(*request.settings, 0, 0);
        }
    } else {
        // The player's coins change by the wins less the bets, plus the level-up rewards that the
        // replay adds.
        result.progress =
            replayPlayer(*request.settings, xpUnits, combined.totalWin - combined.totalBet);
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Forced, so the last progress call comes whatever the interval, after the join, when the
    // counters no longer move.
    report(true);
    return result;
}
