/*
 * Pins down the conventions the engine's transforms and rectangles must keep: a product applies
 * its rightmost factor first, positive angles turn clockwise with y pointing up, and a rectangle
 * owns its border. Rotated values are inexact in float, so points are compared through expectNear
 * with a tolerance of 1e-4 per coordinate.
 */
#include "engine/base/Geometry.h"

#include <gtest/gtest.h>

namespace {

using engine::AffineTransform;
using engine::Rect;
using engine::Vec2;

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST(AffineTransform, ComposesRightToLeftAndTurnsClockwise) {
    // Scale by 2, then turn 90 degrees clockwise, then move by (10, 0).
    const AffineTransform t = AffineTransform::translation(10, 0) *
                              AffineTransform::rotationDegreesClockwise(90) *
                              AffineTransform::scaling(2, 2);
    expectNear(t.apply(Vec2(1, 0)), Vec2(10, -2));  // (2,0) turned clockwise is (0,-2)
    expectNear(t.apply(Vec2(0, 1)), Vec2(12, 0));   // (0,2) turned clockwise is (2,0)
}

TEST(AffineTransform, InverseUndoesAndDegenerateInvertsToIdentity) {
    const AffineTransform t = AffineTransform::translation(5, -3) *
                              AffineTransform::rotationDegreesClockwise(30) *
                              AffineTransform::scaling(2, 0.5f);
    expectNear(t.inverse().apply(t.apply(Vec2(7, 11))), Vec2(7, 11));
    // A zero x scale has no inverse, so the identity is expected instead and (3, 4) comes back
    // unchanged.
    const AffineTransform flat = AffineTransform::scaling(0, 1);
    expectNear(flat.inverse().apply(Vec2(3, 4)), Vec2(3, 4));
}

TEST(AffineTransform, RectangleMapsToTheBoundsOfItsCorners) {
    // With h about 1.414, corner (2, 0) lands at (h, -h), (0, 2) at (h, h) and (2, 2) at (2h, 0);
    // the result must enclose them all.
    const Rect r = AffineTransform::rotationDegreesClockwise(45).apply(Rect(0, 0, 2, 2));
    const float h = 2.0f * 0.70710678f;
    EXPECT_NEAR(r.getMinX(), 0.0f, 1e-4f);
    EXPECT_NEAR(r.getMaxX(), 2 * h, 1e-4f);
    EXPECT_NEAR(r.getMinY(), -h, 1e-4f);
    EXPECT_NEAR(r.getMaxY(), h, 1e-4f);
}

TEST(Rect, EdgesCountAsInside) {
    const Rect r(10, 20, 30, 40);
    EXPECT_TRUE(r.containsPoint(Vec2(10, 20)));
    EXPECT_TRUE(r.containsPoint(Vec2(40, 60)));
    EXPECT_FALSE(r.containsPoint(Vec2(40.01f, 30)));
    EXPECT_FALSE(r.containsPoint(Vec2(20, 19.99f)));
}

}  // namespace
