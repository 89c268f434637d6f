#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

// Shows one kind of offer for a running placement. `done` is called when the offer is over,
// at once when there is nothing to show; the placement goes on to the next kind after it.
class IPlacementTaskHandler {
public:
    virtual ~IPlacementTaskHandler() = default;
    virtual void handlePlacementTask(const std::string& name, const std::string& kind,
                                     std::function<void()> done, engine::Node* parent) = 0;
};
