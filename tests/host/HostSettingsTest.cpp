/*
 * Checks how the host's settings are loaded from a property list. The packaged file is read once
 * as XML and once after conversion to the binary form, and both must give the same values and the
 * same single problem. An absent file counts as having no settings and is no problem, while a file
 * that exists but cannot be used gives no settings and one problem naming it.
 */
#include "host/HostSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "HostTestSupport.h"

namespace {

const std::filesystem::path XML_SETTINGS =
    std::filesystem::path(SLOTS_TEST_DATA_DIR) / "Configurations.plist";

// Shared by the XML and binary tests, so a difference between the two readers shows up as a
// failure. Values are compared as text, including the number and the flag. NESTED has no usable
// text form: it is left out and reported, without costing the other entries.
void expectPackagedValues(const host::HostSettings& settings) {
    EXPECT_EQ(settings.getValue("APP_VERSION"), "1.4.0");
    EXPECT_EQ(settings.getValue("GA_BASE_URL"), "https://analytics.example.invalid/v2/");
    EXPECT_EQ(settings.getValue("BUILD_NUMBER"), "412");
    EXPECT_EQ(settings.getValue("ADS_ENABLED"), "true");
    EXPECT_FALSE(settings.getValue("NESTED").has_value());
    EXPECT_FALSE(settings.getValue("MISSING").has_value());
    ASSERT_EQ(settings.getProblems().size(), 1u);
    EXPECT_NE(settings.getProblems()[0].find("NESTED"), std::string::npos);
    EXPECT_NE(settings.getProblems()[0].find("Configurations"), std::string::npos);
}

TEST(HostSettings, ReadsAnXmlPropertyList) {
    expectPackagedValues(host::HostSettings::load(XML_SETTINGS));
}

// Needs the plistutil program on the path; a failed conversion stops the test and prints the
// command. The quotes keep a path with spaces in one piece.
TEST(HostSettings, ReadsABinaryPropertyListWrittenByPlistutil) {
    TemporaryDirectory directory;
    const auto binary = directory.path() / "Configurations.plist";
    const std::string command =
        "plistutil -f bin -i '" + XML_SETTINGS.string() + "' -o '" + binary.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Finding the marker at position 0 confirms that the converted file is binary; otherwise the
    // test would just repeat the XML one.
    ASSERT_EQ(readFile(binary).rfind("bplist00", 0), 0u);
    expectPackagedValues(host::HostSettings::load(binary));
}

TEST(HostSettings, MissingFileMeansNoSettingsAndNoProblem) {
    TemporaryDirectory directory;
    const auto settings = host::HostSettings::load(directory.path() / "absent.plist");
    EXPECT_TRUE(settings.getEntries().empty());
    EXPECT_TRUE(settings.getProblems().empty());
}

// One unusable file. The contents are a std::string so that binary data can be given with an
// explicit length.
struct BrokenCase {
    const char* name;
    std::string contents;
};

class BrokenSettingsFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSettingsFile, IsReportedWithItsNameAndGivesNoSettings) {
    TemporaryDirectory directory;
    const auto file = directory.path() / "Configurations.plist";
    writeFile(file, GetParam().contents);
    const auto settings = host::HostSettings::load(file);
    EXPECT_TRUE(settings.getEntries().empty());
    ASSERT_EQ(settings.getProblems().size(), 1u);
    EXPECT_NE(settings.getProblems()[0].find(file.string()), std::string::npos)
        << settings.getProblems()[0];
}

// ArrayAtTheTop is a well-formed property list, but an array has no keys to look up, so it is
// refused like the damaged ones. TruncatedBinary is the 8-character marker plus 3 bytes, hence the
// length of 11.
INSTANTIATE_TEST_SUITE_P(
    SettingsFiles, BrokenSettingsFile,
    ::testing::Values(
        BrokenCase{"Empty", ""}, BrokenCase{"NotAPlist", "APP_VERSION=1.0\n"},
        BrokenCase{"TruncatedXml",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>APP_VERSION</key>"},
        BrokenCase{"TruncatedBinary", std::string("bplist00\xd1\x01\x02", 11)},
        BrokenCase{"ArrayAtTheTop",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string>"
                   "</array></plist>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
