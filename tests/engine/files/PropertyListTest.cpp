/*
 * Checks reading and writing of property lists through FileUtils, in the XML and the binary
 * format. Fixtures with known content must give the expected values, unusable ones must fail with
 * a message naming the file, and a sample map is written to a temporary folder and read back, both
 * directly and after conversion by plistutil. The parameterised suites run one body per format or
 * file, so a new case is a new entry in their lists.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/files/FileUtils.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const std::string kData = SLOTS_TEST_DATA_DIR "/";

// Shared by both formats, so the XML and binary fixtures must hold the same data. The ASSERT
// inside leaves just this helper, not the calling test.
void expectConfigurationContent(const ValueMap& map) {
    EXPECT_EQ(map.at("APP_VERSION"), Value("1.4.2"));
    EXPECT_EQ(map.at("Count"), Value(42));
    EXPECT_EQ(map.at("Negative"), Value(-17));
    // 5000000000 is above 2147483647, the largest 32-bit int, so a double is expected here.
    EXPECT_EQ(map.at("Big"), Value(5000000000.0));
    EXPECT_EQ(map.at("Ratio"), Value(0.125));
    EXPECT_EQ(map.at("Enabled"), Value(true));
    EXPECT_EQ(map.at("Disabled"), Value(false));
    EXPECT_DOUBLE_EQ(map.at("Launched").asDouble(), 1577934245.0);  // 2020-01-02T03:04:05Z
    // The length 8 is passed because the data starts with a zero byte: 2 bytes plus the 6 letters
    // of binary. The literal is split because the b would otherwise be read as one more hex digit
    // of \x01.
    EXPECT_EQ(map.at("Blob"), Value(std::string("\x00\x01"
                                                "binary",
                                                8)));
    // UTF-8 bytes: c3 a9 is é, e2 80 93 an en dash and c3 bc ü. The split before ber is needed
    // because b and e are hex digits too.
    EXPECT_EQ(map.at("Texte"), Value("caf\xc3\xa9 \xe2\x80\x93 \xc3\xbc"
                                     "ber"));
    const ValueVector& results = map.at("results").asValueVector();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].asValueMap().at("days"), Value(ValueVector{Value(1), Value(2), Value(3)}));
    EXPECT_EQ(
        results[1].asValueMap().at("nested").asValueMap().at("deep").asValueMap().at("deeper"),
        Value("yes"));
    EXPECT_EQ(map.at("EmptyDict"), Value(ValueMap{}));
    EXPECT_EQ(map.at("EmptyArray"), Value(ValueVector{}));
}

class PlistWrittenByPythonTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PlistWrittenByPythonTest, ReadsEveryKind) {
    std::string error;
    auto map = FileUtils().getValueMapFromFile(kData + GetParam(), &error);
    ASSERT_TRUE(map) << error;
    expectConfigurationContent(*map);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlistWrittenByPythonTest,
                         ::testing::Values("Configurations.xml.plist",
                                           "Configurations.binary.plist"));

// ArrayRoot.plist is well formed, as the test after this suite shows, but its root is an array, so
// asking for a map must fail just as for a damaged file.
class MalformedPlistTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedPlistTest, GivesAnErrorNamingTheFile) {
    std::string error;
    auto map = FileUtils().getValueMapFromFile(kData + GetParam(), &error);
    EXPECT_FALSE(map);
    EXPECT_NE(error.find(GetParam()), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedPlistTest,
                         ::testing::Values("Truncated.xml.plist", "Truncated.binary.plist",
                                           "NotAPlist.plist", "ArrayRoot.plist", "Missing.plist"));

TEST(PropertyListTest, ArrayRootReadsAsAVector) {
    auto vector = FileUtils().getValueVectorFromFile(kData + "ArrayRoot.plist");
    ASSERT_TRUE(vector);
    EXPECT_EQ(*vector, (ValueVector{Value("one"), Value(2), Value(3.5)}));
}

class PlistRoundTripTest : public ::testing::TestWithParam<PropertyListFormat> {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_folder = fs::temp_directory_path() / ("plist-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    fs::path m_folder;
};

// What the game caches from the backend: an answer map with rows of mixed kinds.
ValueMap backendAnswer() {
    // The label holds markup characters and a ready-made entity, so it comes back unchanged only
    // if escaping on writing is undone exactly once on reading.
    return ValueMap{{"results", Value(ValueVector{Value(ValueMap{
                                    {"objectId", Value("x9")},
                                    {"amount", Value(-250)},
                                    {"weight", Value(0.1f)},
                                    {"share", Value(2.5)},
                                    {"active", Value(true)},
                                    {"label", Value("<b>&amp;</b>")},
                                })})}};
}

TEST_P(PlistRoundTripTest, WrittenFileReadsBackTheSameValues) {
    FileUtils files;
    std::string path = (m_folder / "Cache.plist").string();
    std::string error;
    ASSERT_TRUE(files.writeValueMapToFile(backendAnswer(), path, GetParam(), &error)) << error;
    auto back = files.getValueMapFromFile(path, &error);
    ASSERT_TRUE(back) << error;
    // 0.1f widened to a double is about 0.1000000015, not 0.1, so the weight needs its own
    // expected value.
    ValueMap expected = backendAnswer();
    // Floats come back as doubles of their shortest text.
    expected["results"].asValueVector()[0].asValueMap()["weight"] = Value(0.1);
    EXPECT_EQ(*back, expected);
}

// Another tool reads what we write: plistutil converts our file to the other format, and we
// read its output back.
TEST_P(PlistRoundTripTest, AnotherToolReadsWhatWeWrite) {
    if (std::system("command -v plistutil >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "plistutil (libplist-utils) not installed";
    }
    FileUtils files;
    std::string ours = (m_folder / "ours.plist").string();
    std::string theirs = (m_folder / "theirs.plist").string();
    ASSERT_TRUE(files.writeValueMapToFile(backendAnswer(), ours, GetParam()));
    std::string command = "plistutil -i '" + ours + "' -o '" + theirs + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(theirs, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The rfind
    // below, limited to position 0, is a test for the bplist prefix of a binary file.
    std::string converted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // plistutil writes the other format than it read.
    EXPECT_EQ(converted.rfind("bplist", 0) == 0, GetParam() == PropertyListFormat::Xml);
    auto back = files.getValueMapFromFile(theirs);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at("results").asValueVector()[0].asValueMap().at("amount"), Value(-250));
    EXPECT_EQ(back->at("results").asValueVector()[0].asValueMap().at("label"),
              Value("<b>&amp;</b>"));
}

INSTANTIATE_TEST_SUITE_P(Formats, PlistRoundTripTest,
                         ::testing::Values(PropertyListFormat::Xml, PropertyListFormat::Binary));

TEST(PropertyListTest, NullIsWrittenAsEmptyText) {
    // The key must survive with an empty text as its value, so after a round trip a null and an
    // empty text cannot be told apart.
    auto back = parsePropertyList(
        serializePropertyList(Value(ValueMap{{"n", Value()}}), PropertyListFormat::Binary));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->asValueMap().at("n"), Value(""));
}

}  // namespace
}  // namespace engine
