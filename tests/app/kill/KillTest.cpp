// The game killed at random moments of an autoplay, and started again: the stored state is
// always the state after some whole number of spins. A spin is charged and its win booked in
// one write, so a kill never leaves a spin charged without its win, nor a win paid twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/scene/ProgramRunner.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A seed whose first 30 paid spins of level0 at the default bet trigger nothing, so each paid
// spin is one spin of the machine and the reference lists every state the game can store.
constexpr unsigned SEED = 4;
constexpr int SPINS = 30;

#if defined(__SANITIZE_ADDRESS__)
constexpr int KILLS = 40;  // the sanitizers slow every run some five times
#else
constexpr int KILLS = 200;
#endif

struct StoredState {
    bool exists = false;
    long long credits = 0;
    double xp = 0;
    int stars = 0;
    int spins = 0;
    std::string round;  // level0's stored round, empty for the base game
};

StoredState readState(const fs::path& folder) {
    StoredState state;
    std::ifstream file(folder / "UserDefault.json");
    if (!file) {
        return state;
    }
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document document;
    document.Parse(text.str().c_str());
    if (!document.IsObject()) {
        ADD_FAILURE() << "the stored state is not a JSON object: " << text.str();
        return state;
    }
    const auto number = [&document](const char* key) -> std::string {
        return document.HasMember(key) && document[key].IsString() ? document[key].GetString()
                                                                   : "0";
    };
    // The store holds other keys before the player's first write.
    state.exists = document.HasMember("player_credits_key");
    state.credits = std::stoll(number("player_credits_key"));
    state.xp = std::stod(number("player_xp_key"));
    state.stars = std::stoi(number("player_stars_key"));
    state.spins = std::stoi(number("player_total_spins"));
    const auto round = document.FindMember("player_round_level0");
    state.round =
        round != document.MemberEnd() && round->value.IsString() ? round->value.GetString() : "";
    return state;
}

// Starts the program (`args`, the program first) in `folder` and kills it after `delay`.
void runAndKill(const fs::path& folder, std::chrono::milliseconds delay,
                std::vector<std::string> args) {
    const std::string writable = "SLOTS_WRITABLE_PATH=" + folder.string();
    std::vector<std::string> environment = {writable, "SLOTS_AUDIO=silent"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("SLOTS_WRITABLE_PATH=", 0) != 0) {
            environment.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (auto& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, SLOTS_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "cannot start " << SLOTS_PROGRAM;
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Kills the program KILLS times across four threads, each kill at a random moment of a run
// about `length` long, in a folder of its own under `root`. `check(folder, killedAfterMs)`
// reads what the kill left and returns what is wrong with it ("" when nothing); it runs on
// the worker threads.
void killManyTimes(const fs::path& root, unsigned firstSeed, std::chrono::milliseconds length,
                   const std::vector<std::string>& argv,
                   const std::function<std::string(const fs::path&, long)>& check) {
    std::atomic<int> next{0};
    std::mutex failures;
    std::vector<std::string> problems;
    const auto worker = [&](unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<long> delay(10, static_cast<long>(length.count()) + 100);
        for (int kill = next++; kill < KILLS; kill = next++) {
            const fs::path folder = root / std::to_string(kill);
            fs::create_directories(folder);
            const long killedAfter = delay(random);
            runAndKill(folder, std::chrono::milliseconds(killedAfter), argv);
            const std::string problem = check(folder, killedAfter);
            if (!problem.empty()) {
                std::lock_guard<std::mutex> lock(failures);
                problems.push_back(problem);
            }
            fs::remove_all(folder);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < 4; ++i) {
        workers.emplace_back(worker, firstSeed + i);
    }
    for (auto& thread : workers) {
        thread.join();
    }
    fs::remove_all(root);
    for (const auto& problem : problems) {
        ADD_FAILURE() << problem;
    }
}

TEST(KillTest, TheStoredStateIsAlwaysAfterAWholeNumberOfSpins) {
    const std::string referenceFolder = freshFolder("kill-reference");
    const auto started = std::chrono::steady_clock::now();
    const ProgramRun reference =
        runSlots(referenceFolder, {"--headless", "--level", "level0", "--autoplay",
                                   std::to_string(SPINS), "--seed", std::to_string(SEED)});
    const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_NE(reference.out.find("free spins 0 bonus games 0"), std::string::npos)
        << "the seed must trigger nothing in its spins:\n"
        << reference.out;
    const std::vector<PrintedSpin> lines = spinLines(reference.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(SPINS));
    // Credits after k spins, k from 0.
    std::vector<long long> credits = {summaryStartCredits(reference.out)};
    for (const PrintedSpin& line : lines) {
        credits.push_back(line.credits);
    }
    const StoredState last = readState(referenceFolder);
    ASSERT_EQ(last.spins, SPINS);
    ASSERT_EQ(last.stars, 0) << "a level-up would change what a spin adds to the experience";
    const double xpPerSpin = last.xp / SPINS;
    fs::remove_all(referenceFolder);

    const std::vector<std::string> argv = {
        SLOTS_PROGRAM, "--headless",          "--level", "level0",
        "--autoplay",  std::to_string(SPINS), "--seed",  std::to_string(SEED)};
    killManyTimes(
        freshFolder("kills"), 1000, length, argv, [&](const fs::path& folder, long after) {
            const StoredState state = readState(folder);
            std::string problem;
            if (state.exists) {
                const int k = state.spins;
                // The write at a spin's start holds its charge, its win and its experience;
                // the spin count follows when its reels stop.
                const bool before =
                    k <= SPINS && state.credits == credits[k] && state.xp == xpPerSpin * k;
                const bool during =
                    k < SPINS && state.credits == credits[k + 1] && state.xp == xpPerSpin * (k + 1);
                if (!before && !during) {
                    problem = "killed after " + std::to_string(after) + " ms: credits " +
                              std::to_string(state.credits) + ", xp " + std::to_string(state.xp) +
                              " after " + std::to_string(k) + " spins";
                }
                // Started again, the game reads exactly that state.
                const ProgramRun again =
                    runSlots(folder.string(), {"--headless", "--max-frames", "2"});
                if (again.err.find("main menu ready, credits " + std::to_string(state.credits)) ==
                    std::string::npos) {
                    problem += " restart did not show credits " + std::to_string(state.credits) +
                               ": " + again.err;
                }
            }
            return problem;
        });
}

// A seed whose third paid spin of level0 starts a round of 10 free spins (spins 3 to 12 of the
// machine): kills land before, in and after the round.
constexpr unsigned ROUND_SEED = 11;
constexpr int ROUND_PAID_SPINS = 8;

struct StoredAfterSpin {
    long long credits = 0;
    std::string round;  // "" for the base game
};

// The program's "stored after spin T" lines: what each spin's start wrote, spin 1 first.
std::vector<StoredAfterSpin> storedAfterEachSpin(const std::string& out) {
    static const std::regex line(R"(^stored after spin (\d+): credits (-?\d+) round (.*)$)");
    std::vector<StoredAfterSpin> stored;
    std::istringstream stream(out);
    std::string text;
    while (std::getline(stream, text)) {
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            EXPECT_EQ(std::stoul(match[1]), stored.size() + 1);
            stored.push_back({std::stoll(match[2]), match[3] == "-" ? "" : match[3].str()});
        }
    }
    return stored;
}

TEST(KillTest, KillsDuringFreeSpinsLeaveTheCreditsAndTheRoundOfAWholeNumberOfSpins) {
    const std::vector<std::string> args = {"--headless",
                                           "--level",
                                           "level0",
                                           "--autoplay",
                                           std::to_string(ROUND_PAID_SPINS),
                                           "--seed",
                                           std::to_string(ROUND_SEED)};
    const std::string referenceFolder = freshFolder("kill-round-reference");
    const auto started = std::chrono::steady_clock::now();
    const ProgramRun reference = runSlots(referenceFolder, args);
    const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_NE(reference.out.find("free spins 10 bonus games 0"), std::string::npos)
        << "the seed must play one round of free spins:\n"
        << reference.out;
    // After k spins of the machine (free spins count), k from 0.
    std::vector<StoredAfterSpin> after = {{summaryStartCredits(reference.out), ""}};
    for (const StoredAfterSpin& stored : storedAfterEachSpin(reference.out)) {
        after.push_back(stored);
    }
    const int spins = static_cast<int>(after.size()) - 1;
    ASSERT_EQ(spins, ROUND_PAID_SPINS + 10);
    int roundSpins = 0;
    for (const StoredAfterSpin& stored : after) {
        roundSpins += stored.round.find("\"mode\":\"FreeSpin\"") != std::string::npos ? 1 : 0;
    }
    ASSERT_EQ(roundSpins, 10) << "each free spin but the last leaves the round stored, and so "
                                 "does the spin that started it";
    const StoredState last = readState(referenceFolder);
    ASSERT_EQ(last.spins, spins);
    ASSERT_EQ(last.stars, 0) << "a level-up would change what a spin adds to the experience";
    ASSERT_EQ(last.round, "") << "the round is over at the end of the run";
    const double xpPerSpin = last.xp / spins;
    fs::remove_all(referenceFolder);

    std::vector<std::string> argv = {SLOTS_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::atomic<int> inRound{0};
    killManyTimes(
        freshFolder("kills-round"), 2000, length, argv,
        [&](const fs::path& folder, long killedAfter) {
            const StoredState state = readState(folder);
            std::string problem;
            if (state.exists) {
                const int k = state.spins;
                const auto matches = [&](int spinsDone) {
                    return spinsDone <= spins && state.credits == after[spinsDone].credits &&
                           state.round == after[spinsDone].round &&
                           state.xp == xpPerSpin * spinsDone;
                };
                // The write at a spin's start holds its charge, win, experience and the round
                // it leaves; the spin count follows when its reels stop.
                if (!matches(k) && !matches(k + 1)) {
                    problem = "killed after " + std::to_string(killedAfter) + " ms: credits " +
                              std::to_string(state.credits) + ", round '" + state.round +
                              "' after " + std::to_string(k) + " spins";
                }
                if (!state.round.empty()) {
                    ++inRound;
                    // Started again in the level, the game takes the round up exactly there.
                    const ProgramRun again = runSlots(
                        folder.string(), {"--headless", "--level", "level0", "--max-frames", "2"});
                    if (again.err.find("level 0 continues its round: " + state.round) ==
                            std::string::npos ||
                        again.err.find("level0 ready, credits " + std::to_string(state.credits)) ==
                            std::string::npos) {
                        problem += " restart did not continue the round " + state.round +
                                   " with credits " + std::to_string(state.credits) + ": " +
                                   again.err;
                    }
                }
            }
            return problem;
        });
    EXPECT_GT(inRound.load(), 0) << "no kill landed inside the round of free spins";
}

}  // namespace
