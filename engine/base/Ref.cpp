#include "engine/base/Ref.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void Ref::retain() {
    ++m_referenceCount;
}

void Ref::release() {
    if (m_referenceCount == 0) {
        // A release without a matching retain would free the object twice; stop loudly.
        std::fprintf(stderr, "[ref] release() of an object that has no references left\n");
        std::abort();
    }
    if (--m_referenceCount == 0) {
        delete this;
    }
}

}  // namespace engine
