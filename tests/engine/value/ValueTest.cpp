/*
 * Pins down how Value converts between kinds, compares, gives access to its containers and prints
 * itself. A table runs each value through the bool, int, double and string conversions at once,
 * and separate tests cover equality, container access, exact number text and describe(). Failures
 * in the table print describe(), so the offending row can be recognised.
 */
#include "engine/value/Value.h"

#include <climits>

#include <gtest/gtest.h>

namespace engine {
namespace {

struct ConversionCase {
    Value value;
    bool asBool;
    int asInt;
    double asDouble;
    std::string asString;
};

class ValueConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ValueConversionTest, ConvertsBetweenKinds) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(c.value.asBool(), c.asBool) << c.value.describe();
    EXPECT_EQ(c.value.asInt(), c.asInt) << c.value.describe();
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble) << c.value.describe();
    EXPECT_EQ(c.value.asString(), c.asString) << c.value.describe();
}

// Doubles beyond the int range clamp, so 1e12 gives INT_MAX, while 2.75 and -2.75 are cut toward
// zero. Text must be a number as a whole: " 7.5 " reads as 7.5 despite its spaces, but "12abc"
// gives 0 and not 12. The text "true" is true as a bool yet 0 as a number.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueConversionTest,
    ::testing::Values(ConversionCase{Value(), false, 0, 0.0, ""},
                      ConversionCase{Value(true), true, 1, 1.0, "true"},
                      ConversionCase{Value(false), false, 0, 0.0, "false"},
                      ConversionCase{Value(-42), true, -42, -42.0, "-42"},
                      ConversionCase{Value(2.75), true, 2, 2.75, "2.75"},
                      ConversionCase{Value(-2.75), true, -2, -2.75, "-2.75"},
                      ConversionCase{Value(0.1f), true, 0, static_cast<double>(0.1f), "0.1"},
                      ConversionCase{Value(1e12), true, INT_MAX, 1e12, "1e+12"},
                      ConversionCase{Value(-1e12), true, INT_MIN, -1e12, "-1e+12"},
                      ConversionCase{Value("12"), true, 12, 12.0, "12"},
                      ConversionCase{Value(" 7.5 "), true, 7, 7.5, " 7.5 "},
                      ConversionCase{Value("2147483647"), true, INT_MAX, 2147483647.0,
                                     "2147483647"},
                      ConversionCase{Value("true"), true, 0, 0.0, "true"},
                      ConversionCase{Value("0"), false, 0, 0.0, "0"},
                      ConversionCase{Value("12abc"), false, 0, 0.0, "12abc"},
                      ConversionCase{Value(""), false, 0, 0.0, ""},
                      ConversionCase{Value(ValueVector{Value(1)}), false, 0, 0.0, ""},
                      ConversionCase{Value(ValueMap{{"a", Value(1)}}), false, 0, 0.0, ""}));

// The order in which map entries are listed does not matter, but the kind does: int 1, float 1 and
// double 1 are all different from one another.
TEST(ValueTest, EqualityComparesKindAndContentRecursively) {
    Value a(ValueMap{{"list", Value(ValueVector{Value(1), Value("x")})}, {"flag", Value(true)}});
    Value b(ValueMap{{"flag", Value(true)}, {"list", Value(ValueVector{Value(1), Value("x")})}});
    EXPECT_EQ(a, b);
    b.asValueMap()["list"].asValueVector()[1] = Value("y");
    EXPECT_NE(a, b);
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1.0f), Value(1.0));
    EXPECT_NE(Value(""), Value());
    EXPECT_EQ(Value(), Value::Null);
}

TEST(ValueTest, ContainerAccessOnOtherKindsIsEmptyAndMutableAccessConverts) {
    const Value number(3);
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asValueMap().empty());

    Value v(3);
    // Mutable access turns the int into a map in place, so the 3 is gone afterwards.
    v.asValueMap()["k"] = Value("v");
    EXPECT_EQ(v.getType(), Value::Type::Map);
    EXPECT_EQ(v.asValueMap().at("k").asString(), "v");
}

TEST(ValueTest, FloatAndDoubleTextReadsBackExactly) {
    // The last two are the smallest positive and the largest finite double, where too few digits
    // or a careless parse would show first.
    for (double d : {0.1, 1.0 / 3.0, 123456.789, 5e-324, 1.7976931348623157e308}) {
        EXPECT_EQ(Value(Value(d).asString()).asDouble(), d);
    }
    for (float f : {0.1f, 1.0f / 3.0f, 16777216.0f}) {
        EXPECT_EQ(Value(Value(f).asString()).asFloat(), f);
    }
}

TEST(ValueTest, DescribeNamesKindAndContent) {
    EXPECT_EQ(Value(3).describe(), "int 3");
    EXPECT_EQ(Value("abc").describe(), "string \"abc\"");
    EXPECT_EQ(Value(ValueMap{{"a", Value()}, {"b", Value()}}).describe(), "map of 2");
}

}  // namespace
}  // namespace engine
