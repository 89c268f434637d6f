#include <random>

#include <gtest/gtest.h>

#include "engine/value/ValueJson.h"

namespace engine {
namespace {

// Backend answers are outside input: damaged ones give an error naming the source or a value,
// never a crash (run under the sanitizers to catch bad reads).
TEST(ValueJsonMutationTest, DamagedAnswersNeverCrash) {
    const std::string good =
        R"({"results":[{"objectId":"a1","reward":1500,"ratio":0.25,"on":true,"tags":["x","y"],)"
        R"("nested":{"deep":[1,2,{"z":null}]},"text":"caf\u00e9 \"q\""}]})";
    std::mt19937 random(3);
    const std::string alphabet = "{}[]\",:0123456789.eE+-truefalsn\\u ";
    for (int round = 0; round < 2000; ++round) {
        std::string text = good;
        int edits = 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < edits; ++i) {
            std::size_t at = random() % text.size();
            switch (random() % 3) {
                case 0:
                    text[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    text.erase(at, 1 + random() % 4);
                    break;
                default:
                    text.insert(at, 1, static_cast<char>(random() % 256));
                    break;
            }
            if (text.empty()) {
                text = "{";
            }
        }
        std::string error;
        auto value = valueFromJson(text, &error, "https://backend.test/1/classes/Ads");
        if (value) {
            // What parses must write back to JSON that parses to the same value.
            auto again = valueFromJson(valueToJson(*value));
            ASSERT_TRUE(again) << text;
            EXPECT_EQ(*again, *value) << text;
        } else {
            EXPECT_EQ(error.rfind("https://backend.test/1/classes/Ads: ", 0), 0u) << error;
        }
    }
}

}  // namespace
}  // namespace engine
