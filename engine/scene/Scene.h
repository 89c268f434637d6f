#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of a tree the Director shows. Sized to the visible area when created; its position
// places its bottom-left corner.
class Scene : public Node {
public:
    static RefPtr<Scene> create();

    Scene();
    bool init() override;

protected:
    ~Scene() override = default;
};

}  // namespace engine
