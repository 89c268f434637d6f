#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "engine/files/AtomicFile.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 200;

std::string keyName(int i) {
    return "key_" + std::to_string(i);
}
// Long values make each flush take long enough for kills to land inside the write.
std::string payload(int generation, int i) {
    return std::to_string(generation) + ":" + std::string(200, static_cast<char>('a' + i % 26));
}

// Runs in the forked child: each round writes one complete generation and flushes it, until
// the parent kills the process. After its first flush it tells the parent through `ready`, so
// a busy machine cannot make the kills land before the writer got going.
[[noreturn]] void writeGenerationsForever(const std::string& path, int ready) {
    KeyValueStore store(path);
    int generation = store.getIntegerForKey("generation", 0);
    bool told = false;
    for (;;) {
        ++generation;
        store.setIntegerForKey("generation", generation);
        for (int i = 0; i < kKeys; ++i) {
            store.setStringForKey(keyName(i), payload(generation, i));
        }
        if (!store.flush()) {
            _exit(3);
        }
        if (!told) {
            const char byte = 1;
            told = write(ready, &byte, 1) == 1;
        }
    }
}

// Waits (bounded) for the child's first flush.
bool waitForFirstFlush(int ready) {
    pollfd descriptor{ready, POLLIN, 0};
    if (poll(&descriptor, 1, 20000) != 1) {
        return false;
    }
    char byte = 0;
    return read(ready, &byte, 1) == 1;
}

TEST(KeyValueStoreCrashTest, AWriterKilledAtRandomMomentsAlwaysLeavesACompleteState) {
    fs::path folder = fs::temp_directory_path() / ("kvstore-crash-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / KeyValueStore::FILE_NAME).string();

    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> delayMicros(0, 40000);
    constexpr int kRounds = 120;
    int lastGeneration = 0;
    int roundsThatWrote = 0;
    int roundsKilledMidWrite = 0;
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            writeGenerationsForever(path, ready[1]);
        }
        close(ready[1]);
        const bool started = waitForFirstFlush(ready[0]);
        close(ready[0]);
        if (!started) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            FAIL() << "round " << round << ": the writer did not flush within 20 s";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;
        if (fs::exists(temporaryPathFor(path))) {
            ++roundsKilledMidWrite;
        }

        ::testing::internal::CaptureStderr();
        KeyValueStore store(path);
        std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(log.empty()) << "round " << round << ": " << log;
        ASSERT_TRUE(store.getQuarantinedFilePath().empty()) << "round " << round;

        int generation = store.getIntegerForKey("generation", 0);
        ASSERT_GE(generation, lastGeneration) << "round " << round << " lost saved state";
        if (generation > lastGeneration) {
            ++roundsThatWrote;
        }
        lastGeneration = generation;
        if (generation == 0) {
            ASSERT_FALSE(store.hasKey(keyName(0))) << "round " << round;
            continue;
        }
        for (int i = 0; i < kKeys; ++i) {
            ASSERT_EQ(store.getStringForKey(keyName(i), ""), payload(generation, i))
                << "round " << round << ": key " << i << " is not from generation " << generation;
        }
    }
    // Every writer flushed at least once before it was killed.
    EXPECT_EQ(roundsThatWrote, kRounds);
    EXPECT_GT(roundsKilledMidWrite, 0);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace engine
