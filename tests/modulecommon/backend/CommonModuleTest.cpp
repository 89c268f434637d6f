/*
 * Checks version comparison, the text, number and JSON helpers, and the storing of the install
 * time. The version cases run through one parameterized body, and the helper tests call static
 * functions and compare what they return. The last test instead goes through a store file in a
 * temporary folder, starts CommonModule twice on it, and destroys the instance before deleting the
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/VersionManager.h"

namespace {

// The expected result has a direction: it is what the application's version says about the other
// one. Swapping the first two fields turns "1.2.9" against "1.3" from false into true.
struct VersionCase {
    const char* application;
    const char* other;
    bool compatible;
};

class VersionCompatibilityTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionCompatibilityTest, OtherVersionIsCompatibleWhenNotNewer) {
    const auto& c = GetParam();
    EXPECT_EQ(VersionManager(c.application).isCompatible(VersionManager(c.other)), c.compatible)
        << c.other << " against application " << c.application;
}

// Parts compare as numbers, not as text, so "1.10" is newer than "1.9" and "10" is newer than "2".
// A part that is absent counts as zero: "1.2" equals "1.2.0" but is older than "1.2.1". An empty
// version is older than "1.0".
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCompatibilityTest,
    ::testing::Values(VersionCase{"1.2.3", "1.2.3", true}, VersionCase{"1.2.9", "1.3", false},
                      VersionCase{"1.2.0", "1.1.9", true}, VersionCase{"1.2", "1.2.0", true},
                      VersionCase{"1.2", "1.2.1", false}, VersionCase{"1.10", "1.9", true},
                      VersionCase{"2", "10", false}, VersionCase{"", "1.0", false},
                      VersionCase{"1.0", "", true}));

TEST(CommonModuleUtilsTest, DeviceTypeFollowsTheFrameSize) {
    EXPECT_EQ(CommonModuleUtils::getDeviceTypeForFrameSize({1280, 720}), "HDR");
    EXPECT_EQ(CommonModuleUtils::getDeviceTypeForFrameSize({960, 540}), "HD");
    EXPECT_EQ(CommonModuleUtils::getDeviceTypeForFrameSize({480, 270}), "SD");
}

TEST(CommonModuleUtilsTest, FormattedNumbersReadWithoutSeparators) {
    EXPECT_DOUBLE_EQ(CommonModuleUtils::getNumberFromFormattedString("1,234,567"), 1234567.0);
    EXPECT_DOUBLE_EQ(CommonModuleUtils::getNumberFromFormattedString("1234.5"), 1234.5);
    // Text without a number gives 0.0, so a caller cannot tell it from a real zero.
    EXPECT_DOUBLE_EQ(CommonModuleUtils::getNumberFromFormattedString("coins"), 0.0);
}

TEST(CommonModuleUtilsTest, TextHelpers) {
    // Leading, doubled and trailing separators yield no empty tokens.
    EXPECT_EQ(CommonModuleUtils::tokenizeString(",a,,b;c,", ",;"),
              (std::vector<std::string>{"a", "b", "c"}));
    std::string text = "win __val1 and __val1";
    // Only the first occurrence is replaced; the second "__val1" stays in the text.
    EXPECT_TRUE(CommonModuleUtils::replace(text, "__val1", "5"));
    EXPECT_EQ(text, "win 5 and __val1");
    // An empty search text counts as not found, although std::string::find would match it at
    // position 0.
    EXPECT_FALSE(CommonModuleUtils::replace(text, "", "x"));
    EXPECT_FALSE(CommonModuleUtils::replace(text, "absent", "x"));
    // Coordinates are cut toward zero, so -3.7 becomes -3 and not -4.
    EXPECT_EQ(CommonModuleUtils::getStringFromPoint({12.9f, -3.7f}), "{12,-3}");
    EXPECT_EQ(CommonModuleUtils::getStringFromLong(-9000000000L), "-9000000000");
    // Longer than any fixed buffer: never cut.
    const std::string longText(200000, 'x');
    EXPECT_EQ(CommonModuleUtils::getStdStringWithFormat("%s!", longText.c_str()).size(), 200001u);
}

TEST(CommonModuleUtilsTest, JsonTextBecomesValuesWithNullsAsEmptyTexts) {
    const engine::Value value =
        CommonModuleUtils::convertDocumentToCObject(R"({"a":[1,5000000000,null],"b":true})");
    const auto& a = value.asValueMap().at("a").asValueVector();
    // A whole number stays an integer while it fits; 5000000000 is beyond 32 bits and arrives as a
    // double.
    EXPECT_EQ(a[0], engine::Value(1));
    EXPECT_EQ(a[1], engine::Value(5000000000.0));
    EXPECT_EQ(a[2], engine::Value(std::string()));
    EXPECT_TRUE(CommonModuleUtils::convertDocumentToCObject("{broken").isNull());
}

TEST(CommonModuleTest, InstallTimeIsStoredOnceAndKeptAcrossStarts) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("common-module-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string storeFile = (folder / "UserDefault.json").string();
    {
        engine::KeyValueStore store(storeFile);
        CommonModule::initialize("1.4.0", store, 1700000000);
        EXPECT_EQ(CommonModule::getGameInstallTime(), 1700000000);
    }
    {
        // The first store is gone at the end of its scope, so this one opens the same file as a
        // new start would.
        engine::KeyValueStore store(storeFile);
        // The later time must be ignored, because the file already holds an install time.
        CommonModule::initialize("1.4.0", store, 1800000000);
        EXPECT_EQ(CommonModule::getGameInstallTime(), 1700000000);
    }
    EXPECT_TRUE(CommonModule::isVersionCompatible("1.3.9"));
    EXPECT_FALSE(CommonModule::isVersionCompatible("1.4.1"));
    CommonModule::destroyInstance();
    std::filesystem::remove_all(folder);
}

}  // namespace
