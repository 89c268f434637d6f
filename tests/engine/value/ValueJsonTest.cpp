/*
 * Checks that JSON text and Value convert into each other without loss of kind or content. Three
 * tests work on hand-written values: one reads a document with every kind, one writes a value and
 * reads it back, and one compares written text directly. The table at the end feeds broken or too
 * deeply nested texts through a single parameterized test, which wants no value and an error
 * carrying both the source and the reason.
 */
#include "engine/value/ValueJson.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ValueJsonTest, ReadsEveryKindWithTheIntegerRules) {
    std::string error;
    auto value =
        valueFromJson(R"({"i":7,"neg":-3,"big":4294967296,"huge":18446744073709551615,"d":2.5,)"
                      R"("b":true,"s":"t\u00e9xt","n":null,"a":[1,"two",[3]],"o":{"x":{}}})",
                      &error);
    ASSERT_TRUE(value) << error;
    const ValueMap& map = value->asValueMap();
    EXPECT_EQ(map.at("i"), Value(7));
    EXPECT_EQ(map.at("neg"), Value(-3));
    EXPECT_EQ(map.at("big"), Value(4294967296.0));
    EXPECT_EQ(map.at("huge"), Value(18446744073709551615.0));
    EXPECT_EQ(map.at("d"), Value(2.5));
    EXPECT_EQ(map.at("b"), Value(true));
    EXPECT_EQ(map.at("s"), Value("t\xc3\xa9xt"));
    EXPECT_TRUE(map.at("n").isNull());
    EXPECT_EQ(map.at("a"),
              Value(ValueVector{Value(1), Value("two"), Value(ValueVector{Value(3)})}));
    EXPECT_EQ(map.at("o"), Value(ValueMap{{"x", Value(ValueMap{})}}));
}

TEST(ValueJsonTest, RoundTripKeepsKindsAndContent) {
    Value original(ValueMap{{"results", Value(ValueVector{Value(ValueMap{
                                            {"objectId", Value("a1")},
                                            {"amount", Value(1500)},
                                            {"ratio", Value(0.125)},
                                            {"on", Value(false)},
                                            {"none", Value()},
                                            {"quote", Value("say \"hi\"\n")},
                                        })})}});
    std::string text = valueToJson(original);
    auto back = valueFromJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, original) << text;
}

TEST(ValueJsonTest, FloatsAreWrittenInTheirShortestFormAndNonFiniteAsNull) {
    // Widened to double, 0.1f is about 0.10000000149, so [0.1,1.5] requires formatting at float
    // precision. JSON has no literal for infinity or NaN.
    EXPECT_EQ(valueToJson(Value(ValueVector{Value(0.1f), Value(1.5f)})), "[0.1,1.5]");
    EXPECT_EQ(valueToJson(Value(ValueVector{Value(std::numeric_limits<double>::infinity()),
                                            Value(std::nan(""))})),
              "[null,null]");
}

struct MalformedCase {
    std::string text;
    // Matched as a substring, so a case without a byte number accepts a failure at whatever
    // position.
    std::string expectedError;
};

class MalformedJsonTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedJsonTest, GivesAnErrorNamingTheSource) {
    std::string error;
    auto value = valueFromJson(GetParam().text, &error, "https://example.test/1/classes/Ads");
    EXPECT_FALSE(value);
    EXPECT_NE(error.find("https://example.test/1/classes/Ads"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expectedError), std::string::npos) << error;
}

// Bytes count from zero: in "[1 2]" the unexpected 2 is byte 3. The 1000 balanced brackets are
// well-formed, so only the depth limit can refuse them.
INSTANTIATE_TEST_SUITE_P(Table, MalformedJsonTest,
                         ::testing::Values(MalformedCase{"", "invalid JSON at byte 0"},
                                           MalformedCase{"{\"a\":", "invalid JSON at byte 5"},
                                           MalformedCase{"{\"a\":1,}", "invalid JSON"},
                                           MalformedCase{"[1 2]", "invalid JSON at byte 3"},
                                           MalformedCase{"\"unterminated", "invalid JSON"},
                                           MalformedCase{"{} trailing", "invalid JSON at byte 3"},
                                           MalformedCase{std::string(100000, '['), "invalid JSON"},
                                           MalformedCase{
                                               std::string(1000, '[') + std::string(1000, ']'),
                                               "nested deeper than 256 levels"}));

}  // namespace
}  // namespace engine
