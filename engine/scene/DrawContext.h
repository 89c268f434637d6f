#pragma once

namespace engine {

// Whatever the renderer needs while the tree is visited. The engine has no drawing yet; the
// renderer derives from this and Node subclasses that draw cast it back.
class DrawContext {
public:
    virtual ~DrawContext() = default;
};

}  // namespace engine
