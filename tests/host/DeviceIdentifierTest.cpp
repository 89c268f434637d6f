/*
 * Checks how the per-user device identifier is created, stored and read back. Each test points
 * loadOrCreateDeviceIdentifier at a temporary directory and looks at the returned identifier, the
 * created flag, the list of problems and the file left on disk. A usable file must be kept as it
 * is, a damaged one replaced with a report, and a location that cannot hold the file must give an
 * empty identifier. Stability is checked by calling the function again on the same directory,
 * since the file is what carries the identifier from one run to the next.
 */
#include "host/DeviceIdentifier.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "HostTestSupport.h"

namespace {

using host::loadOrCreateDeviceIdentifier;

TEST(DeviceIdentifier, CreatedOnceAndReusedOnLaterRuns) {
    TemporaryDirectory directory;
    const auto first = loadOrCreateDeviceIdentifier(directory.path());
    ASSERT_TRUE(host::isValidDeviceIdentifier(first.identifier)) << first.identifier;
    EXPECT_TRUE(first.created);
    EXPECT_TRUE(first.problems.empty());
    EXPECT_EQ(readFile(directory.path() / host::DEVICE_IDENTIFIER_FILE_NAME),
              first.identifier + "\n");

    // Later runs must return the stored identifier with created unset, so a caller can tell a
    // first start from the rest.
    for (int run = 0; run < 3; ++run) {
        const auto later = loadOrCreateDeviceIdentifier(directory.path());
        EXPECT_EQ(later.identifier, first.identifier);
        EXPECT_FALSE(later.created);
        EXPECT_TRUE(later.problems.empty());
    }
    // No temporary files are left beside it.
    std::size_t files = 0;
    // After one creating call and three reading calls the directory must hold a single entry, the
    // identifier file itself.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(directory.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(DeviceIdentifier, DifferentUsersGetDifferentIdentifiers) {
    TemporaryDirectory first;
    TemporaryDirectory second;
    EXPECT_NE(loadOrCreateDeviceIdentifier(first.path()).identifier,
              loadOrCreateDeviceIdentifier(second.path()).identifier);
}

// Two levels are missing here, "user" and "state" below it. The second call shows that the
// identifier was really stored there and not just returned.
TEST(DeviceIdentifier, MissingWritableDirectoryIsCreated) {
    TemporaryDirectory directory;
    const auto nested = directory.path() / "user" / "state";
    const auto result = loadOrCreateDeviceIdentifier(nested);
    EXPECT_TRUE(host::isValidDeviceIdentifier(result.identifier));
    EXPECT_EQ(loadOrCreateDeviceIdentifier(nested).identifier, result.identifier);
}

// The function writes a trailing newline itself, but a file that lacks it still holds a valid
// identifier. Replacing it would give an existing user a new identity.
TEST(DeviceIdentifier, AnIdentifierWrittenWithoutTheNewlineIsKept) {
    TemporaryDirectory directory;
    const std::string stored = "0f8fad5b-d9cb-469f-a165-70867728950e";
    writeFile(directory.path() / host::DEVICE_IDENTIFIER_FILE_NAME, stored);
    const auto result = loadOrCreateDeviceIdentifier(directory.path());
    EXPECT_EQ(result.identifier, stored);
    EXPECT_TRUE(result.problems.empty());
}

// One unusable file content. The name becomes part of the test's name, so it must be unique and
// made of letters and digits; contents is a std::string because one case holds NUL bytes.
struct DamagedCase {
    const char* name;
    std::string contents;
};

class DamagedIdentifierFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedIdentifierFile, IsReplacedReportedAndThenStable) {
    TemporaryDirectory directory;
    const auto file = directory.path() / host::DEVICE_IDENTIFIER_FILE_NAME;
    writeFile(file, GetParam().contents);

    const auto replaced = loadOrCreateDeviceIdentifier(directory.path());
    ASSERT_TRUE(host::isValidDeviceIdentifier(replaced.identifier));
    EXPECT_TRUE(replaced.created);
    // One problem per damaged file, naming the full path and the word "damaged".
    ASSERT_EQ(replaced.problems.size(), 1u);
    EXPECT_NE(replaced.problems[0].find(file.string()), std::string::npos) << replaced.problems[0];
    EXPECT_NE(replaced.problems[0].find("damaged"), std::string::npos) << replaced.problems[0];
    // The Binary case puts NUL bytes in the file, and none may reach the message, so the report
    // cannot simply repeat the raw contents.
    EXPECT_EQ(replaced.problems[0].find('\0'), std::string::npos);

    // The second load reports nothing, which shows that the replacement was written to disk and
    // the damage is not found again on each start.
    const auto again = loadOrCreateDeviceIdentifier(directory.path());
    EXPECT_EQ(again.identifier, replaced.identifier);
    EXPECT_TRUE(again.problems.empty());
}

// The checks are strict about form: upper case is refused, and so is a third group starting with 1
// (169f) where version 4 needs a 4 (469f). Two valid identifiers in one file count as damage,
// since neither can be preferred. Binary passes its length explicitly because its first byte is
// NUL and a plain C string would end there; 13 is the 12 written characters plus the literal's
// terminator.
INSTANTIATE_TEST_SUITE_P(
    IdentifierFiles, DamagedIdentifierFile,
    ::testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"Blank", " \n\n"},
                      DamagedCase{"Truncated", "0f8fad5b-d9cb-469f-a165-7086"},
                      DamagedCase{"Binary", std::string("\0\x01\xff\xfe garbage", 13)},
                      DamagedCase{"UpperCase", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                      DamagedCase{"NotVersion4", "0f8fad5b-d9cb-169f-a165-70867728950e"},
                      DamagedCase{"TwoIdentifiers",
                                  "0f8fad5b-d9cb-469f-a165-70867728950e\n"
                                  "7c9e6679-7425-40de-944b-e07fc1f90ae7\n"},
                      DamagedCase{"Huge", std::string(100000, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

// Eight threads race to create the file in the same empty directory. Whichever wins, all of them
// must return the identifier that ends up on disk; a thread that returned its own losing
// identifier would make the set larger than one.
TEST(DeviceIdentifier, ConcurrentFirstStartsAgreeOnOneIdentifier) {
    TemporaryDirectory directory;
    constexpr int STARTS = 8;
    // Sized in advance so that each thread writes to its own element. Nothing is added while
    // threads run, so no lock is needed.
    std::vector<std::string> identifiers(STARTS);
    std::vector<std::thread> threads;
    for (int i = 0; i < STARTS; ++i) {
        // The index is captured by value because the loop changes it while earlier threads are
        // still running.
        threads.emplace_back(
            [&, i] { identifiers[i] = loadOrCreateDeviceIdentifier(directory.path()).identifier; });
    }
    // All threads must be joined before the results are read.
    for (auto& thread : threads) {
        thread.join();
    }
    const std::set<std::string> distinct(identifiers.begin(), identifiers.end());
    ASSERT_EQ(distinct.size(), 1u);
    EXPECT_TRUE(host::isValidDeviceIdentifier(*distinct.begin()));
    EXPECT_EQ(readFile(directory.path() / host::DEVICE_IDENTIFIER_FILE_NAME),
              *distinct.begin() + "\n");
}

// Both cases must fail softly, with an empty identifier and exactly one problem, and neither may
// throw.
TEST(DeviceIdentifier, UnusableLocationsGiveNoIdentifierAndAReport) {
    TemporaryDirectory directory;
    // The writable directory is a file.
    const auto notADirectory = directory.path() / "plain-file";
    writeFile(notADirectory, "x");
    const auto underFile = loadOrCreateDeviceIdentifier(notADirectory);
    EXPECT_EQ(underFile.identifier, "");
    ASSERT_EQ(underFile.problems.size(), 1u);
    EXPECT_NE(underFile.problems[0].find(notADirectory.string()), std::string::npos);

    // The identifier file is a directory: nothing is overwritten.
    const auto blocked = directory.path() / "blocked";
    std::filesystem::create_directories(blocked / host::DEVICE_IDENTIFIER_FILE_NAME);
    const auto result = loadOrCreateDeviceIdentifier(blocked);
    EXPECT_EQ(result.identifier, "");
    ASSERT_EQ(result.problems.size(), 1u);
    // The directory standing in the file's place must survive; replacing it could delete something
    // the user put there.
    EXPECT_TRUE(std::filesystem::is_directory(blocked / host::DEVICE_IDENTIFIER_FILE_NAME));
}

}  // namespace
