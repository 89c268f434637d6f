#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/scene/Director.h"
#include "game/app/ContentLocator.h"
#include "game/app/SlotsApplication.h"

namespace {

TEST(MenuBackKeyTest, TheBackKeyOnTheMainMenuEndsTheGame) {
    SlotsOptions options;
    options.headless = true;
    ContentRoots roots;
    roots.packaged = std::string(SLOTS_SOURCE_DIR) + "/content/";
    roots.generated = std::string(SLOTS_CONTENT_DIR) + "/";
    std::ostringstream out;
    std::ostringstream err;
    auto app = std::make_unique<SlotsApplication>(options, roots, out, err);
    std::string error;
    ASSERT_TRUE(app->start(error)) << error << err.str();
    engine::Director& director = app->getDirector();
    for (int i = 0; i < 10; ++i) {
        director.step(1.0f / 60.0f);
    }
    ASSERT_NE(app->getMainMenu(), nullptr);
    EXPECT_FALSE(director.isEndRequested());
    director.handleKeyPressed(engine::KeyCode::Back);
    director.handleKeyReleased(engine::KeyCode::Back);
    director.step(1.0f / 60.0f);
    EXPECT_TRUE(director.isEndRequested()) << err.str();
}

}  // namespace
