/*
 * Checks the random draw behind canRunPlacement without running a placement. The draw is measured
 * against the configured probabilities, tried at 0 and 100 and for unknown names, and repeated
 * from one seed. Rows are cached before initializePlacement reads them, and the generator is
 * seeded after it, so the results are the same in each run.
 */
#include <cmath>

#include "tests/modules/placement/PlacementTestFixture.h"

namespace {

class PlacementChanceTest : public PlacementTest {};

// With probability p an offer goes through when a uniform draw from 0 to 99 is at least p, so
// (100 - p) in 100 times. Chi-squared over pass/skip for several p (one degree of freedom
// each) against the 0.1% bound of the sum.
TEST_F(PlacementChanceTest, OfferGoesThroughAtTheConfiguredChance) {
    // 0 and 100 are left out because one of the expected counts would be 0 and the sum below
    // divides by it. They have a test of their own.
    const std::vector<int> probabilities{1, 10, 25, 50, 75, 90, 99};
    engine::ValueVector rows;
    for (const int p : probabilities) {
        rows.push_back(placementRow("p" + std::to_string(p), {"Ad"}, p));
    }
    cachePlacements(rows);
    PlacementHandler::initializePlacement(false);
    PlacementHandler::seedRandom(4242);
    constexpr int DRAWS = 20000;
    double chiSquared = 0;
    for (const int p : probabilities) {
        int passed = 0;
        for (int i = 0; i < DRAWS; ++i) {
            passed += placements().canRunPlacement("p" + std::to_string(p), "Ad") ? 1 : 0;
        }
        // For p = 25 this expects 15000 passes and 5000 skips out of 20000 draws.
        const double expectedPass = DRAWS * (100 - p) / 100.0;
        const double expectedSkip = DRAWS - expectedPass;
        chiSquared += std::pow(passed - expectedPass, 2) / expectedPass +
                      std::pow((DRAWS - passed) - expectedSkip, 2) / expectedSkip;
    }
    // 7 degrees of freedom, p = 0.001.
    EXPECT_LT(chiSquared, 24.32);
}

TEST_F(PlacementChanceTest, EdgesAndNamesOutsideTheConfiguration) {
    cachePlacements({placementRow("never", {"Ad"}, 100), placementRow("always", {"Ad"}, 0),
                     placementRow("onExit", {"Ad"}, 100)});
    PlacementHandler::initializePlacement(false);
    PlacementHandler::seedRandom(7);
    int never = 0;
    int always = 0;
    int exit = 0;
    for (int i = 0; i < 5000; ++i) {
        never += placements().canRunPlacement("never", "Ad") ? 1 : 0;
        // The row for "always" allows only "Ad", yet "Rate" passes: canRunPlacement decides on the
        // name and the chance and does not look at the allowed kinds.
        always += placements().canRunPlacement("always", "Rate") ? 1 : 0;
        exit += placements().canRunPlacement("onExit", "Ad") ? 1 : 0;
    }
    EXPECT_EQ(never, 0);
    EXPECT_EQ(always, 5000);
    EXPECT_EQ(exit, 5000);
    EXPECT_FALSE(placements().canRunPlacement("unknown", "Ad"));
}

TEST_F(PlacementChanceTest, SameSeedSameDecisions) {
    cachePlacements({placementRow("half", {"Ad"}, 50)});
    PlacementHandler::initializePlacement(false);
    const auto decisions = [this] {
        // Seeding inside the lambda starts both runs at the same point of the sequence; seeding
        // once outside would compare two different stretches.
        PlacementHandler::seedRandom(99);
        std::vector<bool> made;
        for (int i = 0; i < 64; ++i) {
            made.push_back(placements().canRunPlacement("half", "Ad"));
        }
        return made;
    };
    EXPECT_EQ(decisions(), decisions());
}

}  // namespace
