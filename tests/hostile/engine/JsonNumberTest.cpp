// Numbers are read at full precision, except a zero written with very many digits, on which
// RapidJSON's full-precision path misbehaves (the sanitizer build reports it).
#include <string>

#include <gtest/gtest.h>

#include "engine/json/ConfigReader.h"
#include "engine/value/ValueJson.h"

namespace {

TEST(JsonNumbers, ReadAsTheNearestDoubleAndLongZerosAsZero) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"0.00000000000000000000000000", 0.0},
        {"-0.000000000000000000000000000000000000000000000", 0.0},
        {"0000000000000000000", 0.0},  // not JSON: refused below, read to no value
        {"0e60", 0.0},
        {"-0.0E-222", 0.0},
        {"0.0", 0.0},
        {"0.0000000000000000000000000000000.0000000000000000000000004900", 0.0},  // not JSON
        {"5.421010862427522e-20", 5.421010862427522e-20},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text =
            std::string("{\"a\": ") + c.text + ", \"s\": \"0000000000000000000\"}";
        rapidjson::Document document;
        engine::json::parseIterativeFullPrecision(text, document);
        if (document.HasParseError()) {
            EXPECT_TRUE(std::string(c.text) == "0000000000000000000" ||
                        std::string(c.text).find(".0000000000000000000000004900") !=
                            std::string::npos);
            continue;
        }
        EXPECT_EQ(document["a"].GetDouble(), c.value);
        const auto value = engine::valueFromJson(text);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->asValueMap().at("a").asDouble(), c.value);
    }
}

}  // namespace
