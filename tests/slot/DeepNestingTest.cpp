/*
 * Feeds the level loader 200,000 nested arrays, which it must refuse with a reported error, since
 * the top level has to be an object.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/slot/SlotTestSupport.h"

TEST(LevelConfigHostileInput, DeeplyNestedJsonIsRefusedWithoutExhaustingTheStack) {
    const std::string text = std::string(200000, '[') + std::string(200000, ']');
    engine::json::ConfigReport report("LevelConfig.json");
    LevelManager manager;
    EXPECT_FALSE(manager.load(text, 0, report));
    ASSERT_FALSE(report.errors().empty());
    EXPECT_NE(report.errors()[0].message.find("expected an object"), std::string::npos);
}
