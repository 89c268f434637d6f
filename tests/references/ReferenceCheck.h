#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Node.h"
#include "tests/hud/ScreenTestSupport.h"

// A screen's reference screenshot, and the proof that its tolerance is tight enough: with
// `element` hidden the same screen must differ from the picture by more than the tolerance.
inline void expectReferenceWithElement(GameScreen& screen, const std::string& name,
                                       double tolerance, engine::Node* element) {
    const engine::Image image = screen.draw();
    expectLooksLikeReference(image, name, tolerance);
    ASSERT_TRUE(element) << name << ": no element to hide";
    const bool wasVisible = element->isVisible();
    element->setVisible(false);
    const ScreenshotDifference without = compareImages(screen.draw(), image);
    element->setVisible(wasVisible);
    ASSERT_TRUE(without.sameSize);
    EXPECT_GT(without.changedShare, tolerance)
        << name << ": hiding \"" << element->getName() << "\" must show against the reference";
}
