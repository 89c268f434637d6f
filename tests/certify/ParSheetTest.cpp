/*
 * Runs simulations with --par and checks the JSON and HTML sheets they write. simulateWithPar runs
 * the command in-process with a fixed seed and loads both files into a Par. The tests then check
 * that the figures agree among themselves, that they agree with the exact ones where a level has
 * them, and that a run mode the sheet cannot describe is refused.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "tests/support/TestFiles.h"
#include "tools/slotsim/SimulateCommand.h"

namespace {

const std::string kSettings = std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json";

using test_files::readText;

struct Par {
    int status = 0;
    std::string err;
    // A rapidjson Document can be moved but not copied, and so can a Par.
    rapidjson::Document json;
    std::string html;
};

Par simulateWithPar(const std::string& level, const std::string& spins,
                    const std::vector<std::string>& extra = {}) {
    const std::string path =
        ::testing::TempDir() + "/par-" + std::filesystem::path(level).filename().string() + ".json";
    std::vector<std::string> args = {"--level", level,    "--settings", kSettings, "--spins",
                                     spins,     "--seed", "8",          "--par",   path};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out;
    std::ostringstream err;
    Par par;
    par.status = slotsim::runSimulate(args, out, err, false);
    par.err = err.str();
    par.json.Parse(readText(path).c_str());
    // The HTML sheet lies beside the JSON under the same name; 5 is the length of ".json". The
    // name comes from the level's folder, so two runs of one level write to the same files.
    par.html = readText(path.substr(0, path.size() - 5) + ".html");
    return par;
}

long long binTotal(const rapidjson::Value& bins) {
    long long total = 0;
    for (const auto& bin : bins.GetArray()) {
        total += bin["count"].GetInt64();
    }
    return total;
}

TEST(ParSheet, FiguresOfAMachineWithFreeSpinsAndABonusGameAddUp) {
    Par par = simulateWithPar(std::string(SLOTS_SOURCE_DIR) + "/content/levels/level1", "200000");
    ASSERT_EQ(par.status, 0) << par.err;
    ASSERT_FALSE(par.json.HasParseError());
    const auto& json = par.json;
    const long long paid = json["paidSpins"].GetInt64();
    EXPECT_EQ(paid, 200000);
    // The row named "total" is kept apart and the others are summed, so that the sheet's own total
    // can be checked against its parts.
    double parts = 0.0;
    double total = 0.0;
    for (const auto& part : json["returnByFeature"].GetArray()) {
        const std::string name = part["feature"].GetString();
        (name == "total" ? total : parts) += part["simulated"].GetDouble();
        EXPECT_GE(part["halfWidth95"].GetDouble(), 0.0) << name;
        EXPECT_FALSE(part.HasMember("exact")) << name;  // level1 has expanding wilds
    }
    EXPECT_NEAR(parts, total, 1e-9);
    EXPECT_GT(total, 0.5);
    // Every paid spin falls in one win-size bin; every round and game in one of theirs.
    EXPECT_EQ(binTotal(json["winSizes"]), paid);
    EXPECT_EQ(binTotal(json["freeSpinRounds"]["roundWins"]),
              json["freeSpinRounds"]["rounds"].GetInt64());
    EXPECT_EQ(binTotal(json["bonusGames"]["payouts"]), json["bonusGames"]["games"].GetInt64());
    EXPECT_GT(json["bonusGames"]["games"].GetInt64(), 0);
    EXPECT_GT(json["freeSpinRounds"]["meanLength"].GetDouble(), 8.0);  // 8 granted, retriggers
    const auto& hits = json["hitFrequency"];
    // A spin with both a line win and a bonus payout counts once in the first figure and twice in
    // the second, so over a run of this length the first has to be smaller.
    EXPECT_LT(hits["spinHitFrequency"].GetDouble(), hits["reportWinFrequency"].GetDouble());
    EXPECT_GT(json["volatilityIndex"].GetDouble(), 0.0);
    const auto& intervals = json["returnIntervals"].GetArray();
    ASSERT_EQ(intervals.Size(), 7u);  // 10^3 ... 10^9 spins
    // Entries 0 and 2 are 10^3 and 10^5 spins: 100 times the spins make the interval 10 times
    // narrower.
    EXPECT_NEAR(intervals[0]["halfWidth95"].GetDouble() / intervals[2]["halfWidth95"].GetDouble(),
                10.0, 1e-9);
    EXPECT_LT(intervals[0]["halfWidth90"].GetDouble(), intervals[0]["halfWidth99"].GetDouble());
    EXPECT_STREQ(json["modes"][0]["exactStatus"].GetString(), "expanding tile \"Dragon\"");
    for (const char* text : {"Return by feature", "Hit frequency", "Free-spin rounds",
                             "Bonus games", "Pay table: Default", "<svg", "</html>"}) {
        EXPECT_NE(par.html.find(text), std::string::npos) << text;
    }
}

TEST(ParSheet, ExactFiguresStandBesideTheSimulatedOnes) {
    Par par = simulateWithPar(std::string(SLOTS_TEST_DATA_DIR) + "/handfreespins", "400000");
    ASSERT_EQ(par.status, 0) << par.err;
    const auto& json = par.json;
    for (const auto& part : json["returnByFeature"].GetArray()) {
        ASSERT_TRUE(part.HasMember("exact")) << part["feature"].GetString();
        // Four 95% intervals: wide enough that this seed lands inside.
        EXPECT_NEAR(part["simulated"].GetDouble(), part["exact"].GetDouble(),
                    2.0 * part["halfWidth95"].GetDouble() + 1e-12)
            << part["feature"].GetString();
    }
    EXPECT_NEAR(json["hitFrequency"]["exactReelHitFrequency"].GetDouble(), 0.5, 1e-12);
    // Three scatters, 1 spin in 8, grant 2 spins and add 2 more during the round: 2 / (1 - 2/8) =
    // 8/3.
    EXPECT_NEAR(json["freeSpinRounds"]["exact"]["meanLength"].GetDouble(), 8.0 / 3.0, 1e-12);
    const auto& rows = json["modes"][0]["payTable"].GetArray();
    // The level pays for 3 scatters (1/8 of the spins) and for 2 (3/8). Over 400000 spins the
    // standard error of the larger share is about 0.0008, so the 0.01 allowed below is wide.
    ASSERT_EQ(rows.Size(), 2u);
    for (const auto& row : rows) {
        const double exact = row["exactHitsPerSpin"].GetDouble();
        EXPECT_NEAR(row["hitsPerSpin"].GetDouble(), exact, 0.01) << row["count"].GetInt();
    }
}

TEST(ParSheet, RunsToZeroAreRefused) {
    // Just the status and the error text are checked, as a refused run has no figures to compare.
    Par par = simulateWithPar(std::string(SLOTS_TEST_DATA_DIR) + "/handlines", "100",
                              {"--runs-to-zero", "3"});
    EXPECT_EQ(par.status, 2);
    EXPECT_NE(par.err.find("--par describes one long run"), std::string::npos) << par.err;
}

}  // namespace
