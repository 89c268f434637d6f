// slotsim validate reads a level's pay-table texts as the pay-table screen does: what the screen
// would leave out is named with the file, the key and the value; a file that is not JSON at all
// refuses the level.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tools/slotsim/Help.h"

namespace {

namespace fs = std::filesystem;

const fs::path LEVEL0 = fs::path(SLOTS_SOURCE_DIR) / "content/levels/level0";

struct PayTableCase {
    const char* name;
    const char* texts;  // the PayTable.json written; nullptr keeps level0's
    int status;
    std::vector<std::string> expected;  // each a part of the output
};

class PayTableValidateTest : public ::testing::TestWithParam<PayTableCase> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("pay-table-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::create_directories(m_dir);
        for (const char* file :
             {"LevelConfig.json", "LevelAssetsConfig.json", "GridLayer.json", "PayTable.json"}) {
            fs::copy_file(LEVEL0 / file, m_dir / file, fs::copy_options::overwrite_existing);
        }
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_P(PayTableValidateTest, ProblemsAreNamedWithFileKeyAndValue) {
    const PayTableCase& c = GetParam();
    if (c.texts) {
        std::ofstream(m_dir / "PayTable.json") << c.texts;
    }
    std::ostringstream out, err;
    const int status = slotsim::runCommandLine({"validate", m_dir.string()}, out, err);
    EXPECT_EQ(status, c.status) << out.str();
    for (const std::string& part : c.expected) {
        EXPECT_NE(out.str().find(part), std::string::npos) << part << "\n" << out.str();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PayTableValidateTest,
    ::testing::Values(
        PayTableCase{"packaged", nullptr, 0, {"LevelConfig.json: ok"}},
        PayTableCase{"notJson",
                     "{\"Tiles\": ",
                     1,
                     {"PayTable.json", "the pay table shows nothing of it", "level refused"}},
        PayTableCase{"notAnObject", "[1, 2]", 1, {"PayTable.json: not a JSON object"}},
        PayTableCase{"wrongKind",
                     R"({"Tiles": "Cherry", "Rules": {}, "HowToPlay": {}})",
                     0,
                     {"warning: ", "PayTable.json", "Tiles", "LevelConfig.json: ok"}},
        PayTableCase{"exampleOffTheReels",
                     R"({"Tiles": {}, "HowToPlay": {},
                         "Rules": {"Wining_Combination": {"Default": [[0, 0, 0, 0, 9]]}}})",
                     0,
                     {"warning: ", "Wining_Combination", "9"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
