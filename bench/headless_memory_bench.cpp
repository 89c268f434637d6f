// Memory over a long headless autoplay: the peak resident size of `slots` after 500 paid spins
// of level2 and after 10,000, each a whole process measured by the kernel (wait4). The growth
// between the two is what a long session adds; it should stay under 5 MB.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Peak resident size in KB of one headless run; -1 when it could not be run.
long peakKilobytes(unsigned spins, const std::string& writable) {
    std::vector<std::string> args = {SLOTS_PROGRAM, "--headless",          "--level", "level2",
                                     "--autoplay",  std::to_string(spins), "--seed",  "11"};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"SLOTS_WRITABLE_PATH=" + writable,
                                            "SLOTS_AUDIO=silent"};
    for (char** entry = environ; *entry; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, SLOTS_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

void BM_HeadlessAutoplayMemory(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("slots-memory-" + std::to_string(std::random_device{}()));
    long shortRun = 0;
    long longRun = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        shortRun = peakKilobytes(500, folder.string());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        longRun = peakKilobytes(static_cast<unsigned>(state.range(0)), folder.string());
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("slots did not run to its end");
            break;
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["peak_kb_after_500"] = static_cast<double>(shortRun);
    state.counters["peak_kb_after_n"] = static_cast<double>(longRun);
    state.counters["growth_kb"] = static_cast<double>(longRun - shortRun);
}
BENCHMARK(BM_HeadlessAutoplayMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
