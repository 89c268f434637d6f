#pragma once

#include "engine/scene/Node.h"

namespace node_queries {

// The first direct child of `layer` of kind T (a popup shown on a popup layer), or null.
template <class T>
T* shownChild(engine::Node* layer) {
    for (const auto& child : layer->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child.get())) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace node_queries
