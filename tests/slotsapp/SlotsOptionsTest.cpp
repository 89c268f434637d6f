/*
 * Pins down the command line rules of parseSlotsOptions and levelIndexFromName. A table of bad
 * argument lists must each be refused with a message naming the culprit, and the other tests check
 * a full set of settings, the defaults and the accepted level names. The parser returns a bool and
 * fills either the options or the error text.
 */
#include "game/app/SlotsOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct BadCase {
    std::vector<std::string> arguments;
    // Only a fragment is compared, so the wording around it may change.
    std::string messagePart;
};

class BadOptionsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptionsTest, IsRefusedNamingTheArgument) {
    SlotsOptions options;
    std::string error;
    EXPECT_FALSE(parseSlotsOptions(GetParam().arguments, options, error));
    EXPECT_NE(error.find(GetParam().messagePart), std::string::npos) << error;
}

// Numbers must be plain digits in range: 4294967296 is one more than 32 bits hold, and "1e3" or
// "12x" is not read up to its first letter. The quotes around "level" matter, since the option
// name --level contains the same word. The zero interval comes with a folder, so that the range
// message is the one expected and not the missing folder one.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptionsTest,
    ::testing::Values(
        BadCase{{"--levle", "level0"}, "--levle"}, BadCase{{"--level"}, "--level needs a value"},
        BadCase{{"--level", "../../etc"}, "../../etc"}, BadCase{{"--level", "level"}, "\"level\""},
        BadCase{{"--level", "level-1"}, "level-1"}, BadCase{{"--autoplay", "-3"}, "--autoplay"},
        BadCase{{"--autoplay", "12x"}, "12x"}, BadCase{{"--seed", "4294967296"}, "4294967296"},
        BadCase{{"--bet-index", "1e3"}, "1e3"},
        BadCase{{"--screenshot-every", "0", "--screenshots", "d"}, "from 1"},
        BadCase{{"--screenshot-every", "5"}, "needs --screenshots"},
        BadCase{{"--width", "10"}, "--width"}));

TEST(SlotsOptionsTest, HeadlessRunWithEverySetting) {
    SlotsOptions options;
    std::string error;
    // The seed is the largest 32-bit value, the last one accepted before the refused case in the
    // table.
    ASSERT_TRUE(parseSlotsOptions(
        {"--headless", "--level", "level2", "--autoplay", "25", "--seed", "4294967295",
         "--bet-index", "3", "--screenshots", "/tmp/x", "--screenshot-every", "30"},
        options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.level, "level2");
    EXPECT_EQ(options.levelIndex, 2);
    EXPECT_EQ(options.autoplay, 25u);
    // An absent seed must stop the test here, because reading an empty optional is undefined.
    ASSERT_TRUE(options.seed.has_value());
    EXPECT_EQ(*options.seed, 4294967295u);
    ASSERT_TRUE(options.betIndex.has_value());
    EXPECT_EQ(*options.betIndex, 3);
    EXPECT_EQ(options.screenshotsDir, "/tmp/x");
    EXPECT_EQ(options.screenshotEvery, 30u);
}

TEST(SlotsOptionsTest, DefaultsOpenLevelZeroInAWindowWithoutAutoplay) {
    SlotsOptions options;
    std::string error;
    ASSERT_TRUE(parseSlotsOptions({}, options, error));
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.levelIndex, 0);
    EXPECT_EQ(options.autoplay, 0u);
    EXPECT_FALSE(options.seed.has_value());
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
}

TEST(SlotsOptionsTest, ScreenshotsWithoutAnIntervalTakeOneASecond) {
    SlotsOptions options;
    std::string error;
    ASSERT_TRUE(parseSlotsOptions({"--screenshots", "out"}, options, error));
    // 60 frames make one second at the loop's fixed step.
    EXPECT_EQ(options.screenshotEvery, 60u);
}

TEST(SlotsOptionsTest, LevelNames) {
    EXPECT_EQ(levelIndexFromName("level0"), 0);
    EXPECT_EQ(levelIndexFromName("level12"), 12);
    // The prefix is case-sensitive and only digits may follow it; a lenient number parser would
    // let "+1" through.
    EXPECT_FALSE(levelIndexFromName("Level1").has_value());
    EXPECT_FALSE(levelIndexFromName("level1/../x").has_value());
    EXPECT_FALSE(levelIndexFromName("level+1").has_value());
}

}  // namespace
