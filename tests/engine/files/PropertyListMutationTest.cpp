/*
 * Damages good property list fixtures, one XML and one binary, and feeds each damaged copy to
 * parsePropertyList, which must return either a value or an error that names its source. The
 * generator has a fixed seed, so a failing round comes back on the next run.
 */
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "engine/files/PropertyList.h"

namespace engine {
namespace {

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(SLOTS_TEST_DATA_DIR "/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Cached answers live on the user's disk: a damaged one must give an error, never a crash
// (run under the sanitizers to catch bad reads).
class PropertyListMutationTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PropertyListMutationTest, DamagedFilesNeverCrash) {
    const std::string good = readFixture(GetParam());
    ASSERT_FALSE(good.empty());
    std::mt19937 random(7);
    int parsed = 0;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) {
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        }
        // Rounds 0, 5, 10 and so on, 80 of the 400, also lose their tail; the new length runs from
        // 0 to one less than the old.
        if (round % 5 == 0) {
            bytes.resize(random() % bytes.size());
        }
        std::string error;
        // A changed byte inside a text can leave a valid file, so success is counted, not failed.
        if (parsePropertyList(bytes, &error, GetParam())) {
            ++parsed;
        } else {
            EXPECT_NE(error.find(GetParam()), std::string::npos) << error;
        }
    }
    RecordProperty("parsed", parsed);
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListMutationTest,
                         ::testing::Values("Configurations.xml.plist",
                                           "Configurations.binary.plist"));

}  // namespace
}  // namespace engine
