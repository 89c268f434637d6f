#pragma once

#include <cstdio>

#include "engine/scene/Node.h"

namespace hud_texts {

template <class T>
T* find(engine::Node* root, const char* file, const char* name) {
    T* found = root ? root->getDescendantByName<T>(name) : nullptr;
    if (!found) {
        std::fprintf(stderr, "[hud] %s: no node \"%s\" of the expected kind\n", file, name);
    }
    return found;
}

}  // namespace hud_texts
