// Preloading the celebrations plays each one into a node nobody sees: afterwards nothing of it
// runs, no coin flies, no sound plays and nothing stays on the screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "game/events/CustomEvents.h"
#include "game/hud/AnimationsContainer.h"
#include "tests/screens/ScreenHarness.h"

namespace {

TEST(CelebrationPreloadTest, LeavesNothingRunningOrShown) {
    screens::ScreenHarness screen;
    screen.steps(2);
    const std::size_t actionsBefore =
        screen.director().getActionManager().getNumberOfRunningActions();
    const std::size_t childrenBefore = screen.scene().getChildren().size();
    int coinFlights = 0;
    screen.director().getEventDispatcher().addCustomEventListener(
        events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT,
        [&coinFlights](engine::EventCustom&) { ++coinFlights; }, 0);

    // A seeded run's coin scatter is the same with or without the preload.
    ::srand48(5);
    const long expectedDraw = ::lrand48();
    ::srand48(5);
    AnimationsContainer::preloadAllAnimations("icon_home_coin.png");
    AnimationsContainer::preloadAllAnimations("icon_home_coin.png");
    EXPECT_EQ(::lrand48(), expectedDraw);
    screen.seconds(3.0f);

    EXPECT_EQ(screen.director().getActionManager().getNumberOfRunningActions(), actionsBefore);
    EXPECT_EQ(screen.scene().getChildren().size(), childrenBefore);
    EXPECT_EQ(coinFlights, 0);
}

}  // namespace
