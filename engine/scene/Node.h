#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventTarget.h"

namespace engine {

class Action;
class ActionManager;
class DrawContext;
class EventDispatcher;
class Scene;
class Scheduler;

// A view in the scene tree. Owns its children (one reference each), draws children with a
// negative z-order before itself and the rest after, ties in the order they were added.
// A node uses the scheduler, action manager and event dispatcher of the Director that was in
// charge when it was made (Director::getInstance()).
class Node : public Ref, public EventTarget {
public:
    static constexpr int INVALID_TAG = -1;

    static RefPtr<Node> create();

    // --- tree ---------------------------------------------------------------------------
    // The child keeps its own z-order, tag and name unless given here. A null child, the node
    // itself, or a child that already has a parent is refused with a log line. Containers that
    // redirect children (a scroll view's content) override the two-argument form, and add
    // `using Node::addChild;` to keep the others.
    void addChild(const RefPtr<Node>& child);
    virtual void addChild(const RefPtr<Node>& child, int localZOrder);
    void addChild(const RefPtr<Node>& child, int localZOrder, int tag);
    void addChild(const RefPtr<Node>& child, int localZOrder, const std::string& name);

    Node* getParent() const { return m_parent; }
    // In drawing order: ascending z-order, ties in the order of arrival.
    const std::vector<RefPtr<Node>>& getChildren() const { return m_children; }
    std::size_t getChildrenCount() const { return m_children.size(); }
    // The first child (in drawing order) with that tag or name; null when none.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(std::string_view name) const;
    template <class T>
    T* getChildByName(std::string_view name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // A descendant by names separated by '/', e.g. "panel/buttons/ok"; null when any step is
    // missing or the path is empty.
    Node* getChildByPath(std::string_view path) const;
    template <class T>
    T* getChildByPath(std::string_view path) const {
        return dynamic_cast<T*>(getChildByPath(path));
    }
    // The first node of that name anywhere below, depth first in drawing order (layout files
    // nest their named parts); null when none.
    Node* getDescendantByName(std::string_view name) const;
    template <class T>
    T* getDescendantByName(std::string_view name) const {
        return dynamic_cast<T*>(getDescendantByName(name));
    }
    // The scene at the root of this node's tree, or null while detached.
    Scene* getScene() const;

    // Removal from a running tree calls onExit(); cleanup also stops the actions, scheduled
    // callbacks and event listeners of the removed subtree.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    template <class T>
    void removeChild(const RefPtr<T>& child, bool cleanup = true) {
        removeChild(static_cast<Node*>(child.get()), cleanup);
    }
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);

    // A new z-order puts the node after its siblings of the same z-order.
    void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return m_localZOrder; }
    void reorderChild(Node* child, int localZOrder);
    template <class T>
    void reorderChild(const RefPtr<T>& child, int localZOrder) {
        reorderChild(static_cast<Node*>(child.get()), localZOrder);
    }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // Untouched by the engine. The user object is retained until replaced or the node dies.
    void setUserData(void* userData) { m_userData = userData; }
    void* getUserData() const { return m_userData; }
    void setUserObject(const RefPtr<Ref>& object) { m_userObject = object; }
    Ref* getUserObject() const { return m_userObject.get(); }

    // --- geometry -----------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }

    // Normalised: (0, 0) bottom-left, (0.5, 0.5) centre of the content size.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    // When set (scenes and layers), the position places the bottom-left corner, not the anchor;
    // the anchor stays the pivot of scale and rotation.
    void setIgnoreAnchorPointForPosition(bool ignore) { m_ignoreAnchorPointForPosition = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The horizontal scale; scenes that scale unevenly should read getScaleX/Y.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    // Maps this node's coordinates (origin at the bottom-left of its content) to its parent's.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, measured from the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's coordinates (its bounds when turned).
    Rect getBoundingBox() const;

    // --- appearance ---------------------------------------------------------------------
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    virtual void setOpacity(std::uint8_t opacity) { m_opacity = opacity; }
    std::uint8_t getOpacity() const { return m_opacity; }
    // The own opacity times the displayed opacity of a parent that cascades.
    std::uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool enabled) { m_cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }

    virtual void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool enabled) { m_cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // Walks the visible subtree in drawing order: children below zero, draw(), the rest.
    virtual void visit(DrawContext& context, const AffineTransform& parentToWorld);
    // Draws this node alone; plain nodes draw nothing.
    virtual void draw(DrawContext& context, const AffineTransform& nodeToWorld);

    // --- lifecycle ----------------------------------------------------------------------
    // Called when the node's tree goes on screen (entered scene) and leaves it. Overrides call
    // the base. onEnter resumes the node's actions, callbacks and listeners, onExit pauses them.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and scheduled callbacks and removes the listeners of the node and its
    // subtree; called on removal with cleanup.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // Optional hooks run at the end of onEnter, the start of onExit and of cleanup.
    void setOnEnterCallback(std::function<void()> callback) { m_onEnter = std::move(callback); }
    void setOnExitCallback(std::function<void()> callback) { m_onExit = std::move(callback); }
    void setOnCleanupCallback(std::function<void()> callback) { m_onCleanup = std::move(callback); }

    // Pauses (resumes) the node's own actions, scheduled callbacks and listeners.
    void pause();
    void resume();
    // Only the listeners, e.g. the buttons of a screen under a popup; entering the screen again
    // resumes them.
    void setEventListenersPaused(bool paused, bool recursive);

    // --- actions ------------------------------------------------------------------------
    // The action keeps the node alive while it runs. Returns the action, or null for none.
    Action* runAction(const RefPtr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- scheduler ----------------------------------------------------------------------
    using ScheduleCallback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    // Calls update(dt) every frame; lower priorities run first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt);

    // Every frame, every `interval` seconds, or `repeat` more times after the first call that
    // comes `delay` seconds after scheduling. One callback per key: scheduling a key again
    // replaces it.
    void schedule(ScheduleCallback callback, const std::string& key);
    void schedule(ScheduleCallback callback, float interval, const std::string& key);
    void schedule(ScheduleCallback callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(ScheduleCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- engine services ----------------------------------------------------------------
    Scheduler& getScheduler() const { return *m_scheduler; }
    ActionManager& getActionManager() const { return *m_actionManager; }
    EventDispatcher& getEventDispatcher() const { return *m_eventDispatcher; }

    // EventTarget
    bool isEventTargetRunning() const override { return m_running; }
    bool isEventTargetVisible() const override;
    bool hitTest(const Vec2& worldPoint) const override;
    void getDrawOrderPath(std::vector<DrawOrderStep>& path) const override;

    // Made through create() or makeRef(); the destructor is not public so that nodes live only
    // on the heap under reference counting.
    Node();
    // Runs once after construction by create(); false makes create() give null.
    virtual bool init() { return true; }

protected:
    ~Node() override;

private:
    bool canAdopt(const Node* child) const;
    void insertChild(const RefPtr<Node>& child);
    void detachChild(std::size_t index, bool cleanup);
    std::size_t indexOfChild(const Node* child) const;

    Node* m_parent = nullptr;
    std::vector<RefPtr<Node>> m_children;
    std::int64_t m_arrival = 0;  // order among siblings of the same z-order
    std::int64_t m_nextChildArrival = 0;

    int m_localZOrder = 0;
    int m_tag = INVALID_TAG;
    std::string m_name;
    void* m_userData = nullptr;
    RefPtr<Ref> m_userObject;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    bool m_ignoreAnchorPointForPosition = false;

    bool m_visible = true;
    std::uint8_t m_opacity = 255;
    bool m_cascadeOpacity = false;
    Color3B m_color;
    bool m_cascadeColor = false;

    bool m_running = false;
    std::function<void()> m_onEnter;
    std::function<void()> m_onExit;
    std::function<void()> m_onCleanup;

    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    EventDispatcher* m_eventDispatcher;
};

}  // namespace engine
