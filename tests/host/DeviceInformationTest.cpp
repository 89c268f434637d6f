/*
 * Checks how the machine's manufacturer, model and system version are read, and what takes their
 * place when the sources say nothing useful. The parameterised test builds a fake machine out of
 * small files in a temporary directory and points the reader's sources at them, so the results do
 * not depend on the computer running the tests. Where the reader must fall back to uname, the
 * expected text is taken from uname at run time. Two further tests cover the os-release parser by
 * itself and the default sources of the real machine.
 */
#include "host/DeviceInformation.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <map>

#include "HostTestSupport.h"

namespace {

// One fake machine and what should be read from it. The two markers in angle brackets exist
// because uname's answer differs between the computers that run the test.
struct MachineCase {
    const char* name;
    std::map<std::string, std::string> dmi;  // file name -> contents
    std::string osRelease;                   // empty: no os-release file
    std::string manufacturer;
    std::string model;      // "<machine>" stands for uname's machine type
    std::string osVersion;  // "<uname>" stands for uname's system and release
};

std::string unameMachine() {
    utsname system{};
    uname(&system);
    return system.machine;
}

// Joins system name and release with one space, the form expected when no os-release file can be
// read.
std::string unameSystem() {
    utsname system{};
    uname(&system);
    return std::string(system.sysname) + " " + system.release;
}

class DeviceInformationMachines : public ::testing::TestWithParam<MachineCase> {};

// The primary os-release file is not created in any case, so each system name that is found has
// come through the fallback path.
TEST_P(DeviceInformationMachines, ReadsTheMachineOrFallsBack) {
    const MachineCase& machine = GetParam();
    TemporaryDirectory directory;
    host::DeviceInformationSources sources;
    sources.dmiDirectory = directory.path() / "dmi";
    sources.osReleaseFile = directory.path() / "etc-os-release";
    sources.osReleaseFallbackFile = directory.path() / "usr-lib-os-release";
    // The directory is made even when the case has no files, so NothingKnown tests missing files
    // in an existing directory.
    std::filesystem::create_directories(sources.dmiDirectory);
    for (const auto& [file, contents] : machine.dmi) {
        writeFile(sources.dmiDirectory / file, contents);
    }
    if (!machine.osRelease.empty()) {
        writeFile(sources.osReleaseFallbackFile, machine.osRelease);
    }

    const host::DeviceInformation information = host::readDeviceInformation(sources);
    EXPECT_EQ(information.manufacturer, machine.manufacturer);
    EXPECT_EQ(information.model, machine.model == "<machine>" ? unameMachine() : machine.model);
    EXPECT_EQ(information.osVersion,
              machine.osVersion == "<uname>" ? unameSystem() : machine.osVersion);
}

// Laptop shows PRETTY_NAME winning over NAME. With no PRETTY_NAME, NAME and VERSION_ID are joined,
// so Fedora and 39 give "Fedora 39", and NAME alone is used when there is no version. Filler texts
// such as "Default string" count as missing and the board's files are used instead. Control bytes
// are removed, but a tab between words becomes a space: "Box\tOne" gives "Box One". An unknown
// manufacturer stays empty, while an unknown model falls back to the machine type.
INSTANTIATE_TEST_SUITE_P(
    Machines, DeviceInformationMachines,
    ::testing::Values(
        MachineCase{"Laptop",
                    {{"sys_vendor", "LENOVO\n"}, {"product_name", "ThinkPad X1 Carbon\n"}},
                    "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
                    "LENOVO",
                    "ThinkPad X1 Carbon",
                    "Debian GNU/Linux 12 (bookworm)"},
        MachineCase{"PlaceholdersFallBackToTheBoard",
                    {{"sys_vendor", "To Be Filled By O.E.M.\n"},
                     {"product_name", "Default string\n"},
                     {"board_vendor", "ASUSTeK COMPUTER INC.\n"},
                     {"board_name", "PRIME B450M-A\n"}},
                    "NAME=Fedora\nVERSION_ID=39\n",
                    "ASUSTeK COMPUTER INC.",
                    "PRIME B450M-A",
                    "Fedora 39"},
        MachineCase{"NothingKnown", {}, "", "", "<machine>", "<uname>"},
        MachineCase{"ControlBytesAreRemoved",
                    {{"sys_vendor", "Acme\x01\x7f Corp  \n"}, {"product_name", "  Box\tOne \n"}},
                    "PRETTY_NAME='Alpine Linux v3.19'\n",
                    "Acme Corp",
                    "Box One",
                    "Alpine Linux v3.19"},
        MachineCase{
            "NameWithoutVersion", {}, "NAME=\"Arch Linux\"\n", "", "<machine>", "Arch Linux"}),
    [](const auto& info) { return std::string(info.param.name); });

// The VERSION line reads "1 \"LTS\"" in the file and must lose its outer quotes and backslashes.
// An empty value and a missing key both give an empty string. Asking for "AME" must find nothing,
// so a key has to match from the start of its line and not somewhere inside NAME.
TEST(DeviceInformation, OsReleaseValuesUnquoteAndUnescape) {
    const std::string text =
        "# comment\nNAME=\"Distro\"\nVERSION=\"1 \\\"LTS\\\"\"\nID=distro\nEMPTY=\n";
    EXPECT_EQ(host::osReleaseValue(text, "NAME"), "Distro");
    EXPECT_EQ(host::osReleaseValue(text, "VERSION"), "1 \"LTS\"");
    EXPECT_EQ(host::osReleaseValue(text, "ID"), "distro");
    EXPECT_EQ(host::osReleaseValue(text, "EMPTY"), "");
    EXPECT_EQ(host::osReleaseValue(text, "MISSING"), "");
    EXPECT_EQ(host::osReleaseValue(text, "AME"), "");
}

// Runs against the real system, so it can only ask for non-empty values. The manufacturer is left
// out because it may be empty, as on a virtual machine without that information.
TEST(DeviceInformation, ThisMachineDescribesItsSystem) {
    const host::DeviceInformation information = host::readDeviceInformation();
    EXPECT_FALSE(information.osVersion.empty());
    EXPECT_FALSE(information.model.empty());
}

}  // namespace
