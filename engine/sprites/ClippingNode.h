#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Canvas.h"
#include "engine/scene/Node.h"

namespace engine {

// Shows its children only inside a rectangle. The rectangle is the stencil's: the bounds of a
// DrawNode's shapes, or another node's content box, in the stencil's own place under this node
// (it is not drawn). We clip to rectangles only: a turned stencil clips to its screen-aligned
// bounds, and inverted clipping is not offered.
class ClippingNode : public Node, public SubtreeDrawHooks {
public:
    static RefPtr<ClippingNode> create();
    static RefPtr<ClippingNode> create(const RefPtr<Node>& stencil);

    bool init() override;
    bool init(const RefPtr<Node>& stencil);

    void setStencil(const RefPtr<Node>& stencil);
    Node* getStencil() const { return m_stencil.get(); }
    // A plain clip rectangle in this node's coordinates, in place of a stencil.
    void setClippingRegion(const Rect& region);
    void setClippingEnabled(bool enabled) { m_enabled = enabled; }
    bool isClippingEnabled() const { return m_enabled; }

    // The clip in this node's coordinates; nullopt when nothing clips.
    std::optional<Rect> getClipRectInNodeSpace() const;

    // The stencil enters and exits with the clipping node, so its actions run.
    void onEnter() override;
    void onExit() override;

    void beginSubtree(Canvas& canvas, const AffineTransform& nodeToWorld) override;
    void endSubtree(Canvas& canvas) override;

protected:
    ~ClippingNode() override;

private:
    RefPtr<Node> m_stencil;
    std::optional<Rect> m_region;
    bool m_enabled = true;
    bool m_pushed = false;
};

}  // namespace engine
