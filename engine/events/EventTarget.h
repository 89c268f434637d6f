#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

// One step of a node's place in drawing order: its z-order and arrival among its siblings.
struct DrawOrderStep {
    int localZOrder = 0;
    std::int64_t arrival = 0;
    auto operator<=>(const DrawOrderStep&) const = default;
};

// What the dispatcher needs to know about the scene node a listener is bound to. The scene's
// Node implements it; the dispatcher itself knows nothing of the tree.
class EventTarget {
public:
    // On screen: listeners bound to the target hear events only while this holds.
    virtual bool isEventTargetRunning() const = 0;
    // The target and every ancestor are visible; hidden views take no touches.
    virtual bool isEventTargetVisible() const = 0;
    // The world point lies inside the target's content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const = 0;
    // The steps from the root to the target, ending with the target's own slot {0, -1}; two
    // targets compare in drawing order by comparing these lists (later drawn is on top).
    virtual void getDrawOrderPath(std::vector<DrawOrderStep>& path) const = 0;

protected:
    ~EventTarget() = default;
};

}  // namespace engine
