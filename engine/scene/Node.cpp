/*
 * Keeps a tree of nodes and carries transforms, drawing, screen entry and exit, and cleanup
 * through it. A parent owns its children by reference and they point back at it with a raw
 * pointer; the child list stays sorted by z-order, then by arrival, and drawing relies on that.
 * Timers, actions and listeners live in the director's services under the node as target, paused
 * while it is off screen and resumed on entry. Handlers may change the tree as it is walked, so
 * the lifecycle and drawing walks run over copies of the child list.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {
namespace {

void logNode(const char* message) {
    std::fprintf(stderr, "[scene] %s\n", message);
}

}  // namespace

RefPtr<Node> Node::create() {
    return createInitialized<Node>();
}

Node::Node()
    : m_scheduler(&Director::getInstance()->getScheduler()),
      m_actionManager(&Director::getInstance()->getActionManager()),
      m_eventDispatcher(&Director::getInstance()->getEventDispatcher()) {}

Node::~Node() {
    // Children outlive nothing: they point back at this node as their parent.
    std::vector<RefPtr<Node>> children;
    // Swapped out first, so that code run by the children's destructors finds this node already
    // without children. A child that is also held elsewhere lives on as the root of its own tree.
    children.swap(m_children);
    for (auto& child : children) {
        child->m_parent = nullptr;
    }
    children.clear();
    // A node dropped without cleanup must still not leave callbacks or listeners behind.
    m_scheduler->unscheduleAllForTarget(this);
    // Pauses are set by node pointer, and a later node may be given the same address; lifting them
    // here keeps it from starting out paused.
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
    m_eventDispatcher->removeEventListenersForTarget(*this);
}

// --- tree --------------------------------------------------------------------------------

void Node::addChild(const RefPtr<Node>& child) {
    // The child keeps the z-order it already has. A null child is passed on so that canAdopt logs
    // it.
    addChild(child, child ? child->m_localZOrder : 0);
}

bool Node::canAdopt(const Node* child) const {
    if (child == nullptr) {
        logNode("addChild with a null child ignored");
        return false;
    }
    if (child == this || child->m_parent != nullptr) {
        logNode(child == this ? "a node cannot be its own child"
                              : "addChild of a node that already has a parent ignored");
        return false;
    }
    // An ancestor with a parent of its own has failed the test above, so what this walk can still
    // catch is the root of the tree this node hangs in.
    for (const Node* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
        if (ancestor == child) {
            logNode("addChild of an ancestor ignored: it would make a cycle");
            return false;
        }
    }
    return true;
}

// The order matters: insertChild sorts by the z-order set just before, and the child's onEnter
// must find its parent in place. A child added to a node that is off screen enters later, with its
// parent.
void Node::addChild(const RefPtr<Node>& child, int localZOrder) {
    if (!canAdopt(child.get())) {
        return;
    }
    child->m_localZOrder = localZOrder;
    insertChild(child);
    child->m_parent = this;
    if (m_running) {
        child->onEnter();
    }
}

void Node::addChild(const RefPtr<Node>& child, int localZOrder, int tag) {
    // Checked here as well, so that a refused child keeps its old tag.
    if (canAdopt(child.get())) {
        child->m_tag = tag;
        addChild(child, localZOrder);
    }
}

void Node::addChild(const RefPtr<Node>& child, int localZOrder, const std::string& name) {
    if (canAdopt(child.get())) {
        child->m_name = name;
        addChild(child, localZOrder);
    }
}

// Keeps the list sorted by z-order and, within one z-order, by arrival. With siblings at 0, 0 and
// 5, a new child at 0 goes to index 2, before the 5, and so is drawn over its equals.
void Node::insertChild(const RefPtr<Node>& child) {
    child->m_arrival = m_nextChildArrival++;
    // Arrivals only grow, so the new child goes after every sibling of its z-order.
    auto position = std::upper_bound(
        m_children.begin(), m_children.end(), child->m_localZOrder,
        [](int z, const RefPtr<Node>& existing) { return z < existing->m_localZOrder; });
    m_children.insert(position, child);
}

// Gives the child count when the node is not found, so callers must compare the result with the
// size before using it.
std::size_t Node::indexOfChild(const Node* child) const {
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child) {
            return i;
        }
    }
    return m_children.size();
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : m_children) {
        if (child->m_tag == tag) {
            return child.get();
        }
    }
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    for (const auto& child : m_children) {
        if (child->m_name == name) {
            return child.get();
        }
    }
    return nullptr;
}

// Follows one name per level, so "a/b" is the child b of the child a. An empty part ends the
// search with null, which rules out "/a", "a//b" and "a/"; so does a name that is missing on the
// way.
Node* Node::getChildByPath(std::string_view path) const {
    if (path.empty()) {
        return nullptr;
    }
    const Node* current = this;
    while (current != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty()) {
            return nullptr;
        }
        current = current->getChildByName(name);
        if (slash == std::string_view::npos) {
            return const_cast<Node*>(current);
        }
        path.remove_prefix(slash + 1);
    }
    return nullptr;
}

// Goes depth first: a match deep under the first child wins over a direct child further on. The
// node itself is not tested.
Node* Node::getDescendantByName(std::string_view name) const {
    for (const auto& child : m_children) {
        if (child->m_name == name) {
            return child.get();
        }
        if (Node* found = child->getDescendantByName(name)) {
            return found;
        }
    }
    return nullptr;
}

// Null when the topmost node is not a Scene, as in a tree that has not been put into one.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->m_parent != nullptr) {
        root = root->m_parent;
    }
    return const_cast<Scene*>(dynamic_cast<const Scene*>(root));
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent != nullptr) {
        // The parent may hold the last reference, so this node can be gone when the call returns;
        // nothing may touch its members after it.
        m_parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    const std::size_t index = indexOfChild(child);
    if (index < m_children.size()) {
        detachChild(index, cleanup);
    }
}

// The child keeps its parent while its exit and cleanup handlers run, and loses it only when it
// leaves the list. Without cleanup its timers and actions stay paused, so adding the node again
// lets them go on.
void Node::detachChild(std::size_t index, bool cleanup) {
    // Held here: onExit and cleanup of the child may run code that drops other references.
    RefPtr<Node> child = m_children[index];
    if (child->m_running) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // The exit handlers may have moved things around; find the child again.
    const std::size_t now = indexOfChild(child.get());
    if (now < m_children.size()) {
        m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(now));
        child->m_parent = nullptr;
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        std::fprintf(stderr, "[scene] removeChildByTag: no child with tag %d\n", tag);
    }
}

void Node::removeChildByName(std::string_view name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    } else {
        std::fprintf(stderr, "[scene] removeChildByName: no child named \"%.*s\"\n",
                     static_cast<int>(name.size()), name.data());
    }
}

// The parent test skips children that an earlier child's handlers have already removed or moved.
// Children added by those handlers are not in the copy and stay.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<RefPtr<Node>> children = m_children;
    for (const auto& child : children) {
        if (child->m_parent == this) {
            removeChild(child.get(), cleanup);
        }
    }
}

void Node::setLocalZOrder(int localZOrder) {
    if (localZOrder == m_localZOrder) {
        return;  // keeps its place among its equals
    }
    if (m_parent != nullptr) {
        m_parent->reorderChild(this, localZOrder);
    } else {
        m_localZOrder = localZOrder;
    }
}

// Takes the child out and inserts it afresh without exit or entry. It gets a new arrival number,
// so even an unchanged z-order puts it last among its equals, whereas setLocalZOrder leaves such a
// child where it is.
void Node::reorderChild(Node* child, int localZOrder) {
    const std::size_t index = indexOfChild(child);
    if (index >= m_children.size()) {
        logNode("reorderChild of a node that is not a child ignored");
        return;
    }
    RefPtr<Node> held = m_children[index];
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    held->m_localZOrder = localZOrder;
    insertChild(held);
}

// --- geometry ----------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    m_position = position;
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    m_anchorPoint = anchorPoint;
}

Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
}

void Node::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    m_scaleX = scaleX;
}

void Node::setScaleY(float scaleY) {
    m_scaleY = scaleY;
}

void Node::setRotation(float degrees) {
    m_rotation = degrees;
}

// For a 100x50 node with anchor (0.5, 0.5), scale 2 and position (200, 100), the corner (0, 0)
// goes to (-50, -25), then (-100, -50), then (100, 50). If the anchor is ignored for position, the
// pivot becomes (250, 125) and the corner lands on (150, 75). Steps that would change nothing are
// left out.
AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    Vec2 pivot = m_position;
    if (m_ignoreAnchorPointForPosition) {
        pivot += anchor;
    }
    // Take the anchor to the origin, scale, turn, then put the anchor on the position.
    AffineTransform transform = AffineTransform::translation(pivot.x, pivot.y);
    if (m_rotation != 0.0f) {
        transform = transform * AffineTransform::rotationDegreesClockwise(m_rotation);
    }
    if (m_scaleX != 1.0f || m_scaleY != 1.0f) {
        transform = transform * AffineTransform::scaling(m_scaleX, m_scaleY);
    }
    if (anchor.x != 0.0f || anchor.y != 0.0f) {
        transform = transform * AffineTransform::translation(-anchor.x, -anchor.y);
    }
    return transform;
}

// Each ancestor is multiplied on the left, so its transform applies after those below it. Nothing
// is cached: the cost grows with depth, but the result always fits the current positions.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform transform = getNodeToParentTransform();
    for (const Node* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
        transform = ancestor->getNodeToParentTransform() * transform;
    }
    return transform;
}

// Needs a non-zero scale on both axes for the node and each ancestor, since a flattened transform
// has no inverse.
AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// Measures from the anchor instead of the bottom-left corner: in a 100x50 node with a centred
// anchor, the node point (50, 25) becomes (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(Vec2(), m_contentSize));
}

// --- appearance --------------------------------------------------------------------------

std::uint8_t Node::getDisplayedOpacity() const {
    if (m_parent == nullptr || !m_parent->m_cascadeOpacity) {
        return m_opacity;
    }
    // The parent's value already includes what it inherits, so the recursion goes up until a
    // parent does not cascade. Adding 127 rounds to the nearest value: 100 under 50 is 5127 / 255
    // = 20, where plain division would give 19.
    const unsigned parent = m_parent->getDisplayedOpacity();
    return static_cast<std::uint8_t>((m_opacity * parent + 127) / 255);
}

Color3B Node::getDisplayedColor() const {
    if (m_parent == nullptr || !m_parent->m_cascadeColor) {
        return m_color;
    }
    const Color3B parent = m_parent->getDisplayedColor();
    auto mix = [](unsigned own, unsigned inherited) {
        return static_cast<unsigned char>((own * inherited + 127) / 255);
    };
    return {mix(m_color.r, parent.r), mix(m_color.g, parent.g), mix(m_color.b, parent.b)};
}

// Draws children below zero first, then the node, then the rest, so later ones cover earlier ones.
// The single index works because the list is sorted by z-order. A hidden node hides its whole
// subtree.
void Node::visit(DrawContext& context, const AffineTransform& parentToWorld) {
    if (!m_visible) {
        return;
    }
    const AffineTransform nodeToWorld = parentToWorld * getNodeToParentTransform();
    // A copy: drawing code must not be able to pull a child out from under the walk.
    const std::vector<RefPtr<Node>> children = m_children;
    std::size_t i = 0;
    for (; i < children.size() && children[i]->m_localZOrder < 0; ++i) {
        children[i]->visit(context, nodeToWorld);
    }
    draw(context, nodeToWorld);
    for (; i < children.size(); ++i) {
        children[i]->visit(context, nodeToWorld);
    }
}

void Node::draw(DrawContext&, const AffineTransform&) {}

// --- lifecycle ---------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so that a child added by one of their handlers enters through
    // addChild at once.
    m_running = true;
    resume();
    const std::vector<RefPtr<Node>> children = m_children;
    for (const auto& child : children) {
        // Skips children that a sibling's handler has moved away or that are already running, so
        // none enters twice.
        if (child->m_parent == this && !child->m_running) {
            child->onEnter();
        }
    }
    if (m_onEnter) {
        // Called through a copy, since the hook may replace or clear m_onEnter while it runs. It
        // comes last, when the children have entered.
        auto hook = m_onEnter;
        hook();
    }
}

void Node::onExit() {
    // The reverse of onEnter: the hook runs first, while the node still counts as running and its
    // children have not yet exited.
    if (m_onExit) {
        auto hook = m_onExit;
        hook();
    }
    pause();
    m_running = false;
    const std::vector<RefPtr<Node>> children = m_children;
    for (const auto& child : children) {
        if (child->m_parent == this && child->m_running) {
            child->onExit();
        }
    }
}

void Node::cleanup() {
    if (m_onCleanup) {
        auto hook = m_onCleanup;
        hook();
    }
    // Takes away what onExit only paused, here and in the subtree below, so a node that is added
    // again after cleanup starts with no actions, timers or listeners from before.
    stopAllActions();
    unscheduleAllCallbacks();
    m_eventDispatcher->removeEventListenersForTarget(*this);
    const std::vector<RefPtr<Node>> children = m_children;
    for (const auto& child : children) {
        child->cleanup();
    }
}

void Node::pause() {
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
    m_eventDispatcher->pauseEventListenersForTarget(*this);
}

void Node::resume() {
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
    m_eventDispatcher->resumeEventListenersForTarget(*this);
}

// Touches only the listeners; timers and actions go on. The setting does not survive a new entry,
// because onEnter resumes the listeners along with the rest.
void Node::setEventListenersPaused(bool paused, bool recursive) {
    if (paused) {
        m_eventDispatcher->pauseEventListenersForTarget(*this);
    } else {
        m_eventDispatcher->resumeEventListenersForTarget(*this);
    }
    if (recursive) {
        for (const auto& child : m_children) {
            child->setEventListenersPaused(paused, true);
        }
    }
}

// --- actions -----------------------------------------------------------------------------

Action* Node::runAction(const RefPtr<Action>& action) {
    if (!action) {
        logNode("runAction with a null action ignored");
        return nullptr;
    }
    // On a node that is off screen the action is added paused and waits for the resume() in
    // onEnter.
    m_actionManager->addAction(action, this, !m_running);
    return action.get();
}

void Node::stopAllActions() {
    m_actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // The target test keeps one node from stopping an action that runs on another.
    if (action != nullptr && action->getTarget() == this) {
        m_actionManager->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    m_actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    m_actionManager->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return m_actionManager->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return m_actionManager->getNumberOfRunningActionsInTarget(this);
}

// --- scheduler ---------------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
    if (!m_running) {
        m_scheduler->pauseTarget(this);
    }
    // The lambda holds a bare pointer to this node; it stays valid because the destructor
    // unschedules everything under this target.
    m_scheduler->scheduleUpdate([this](float dt) { update(dt); }, this, priority);
}

void Node::unscheduleUpdate() {
    m_scheduler->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(ScheduleCallback callback, const std::string& key) {
    schedule(std::move(callback), 0.0f, REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(ScheduleCallback callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(ScheduleCallback callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (!callback) {
        logNode("schedule with an empty callback ignored");
        return;
    }
    if (!m_running) {
        // Off screen, the callback waits for onEnter like everything else of the node.
        m_scheduler->pauseTarget(this);
    }
    m_scheduler->schedule(std::move(callback), this, interval, repeat, delay, key);
}

void Node::scheduleOnce(ScheduleCallback callback, float delay, const std::string& key) {
    // A repeat of 0 stands for a single call, made after the delay.
    schedule(std::move(callback), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    m_scheduler->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    m_scheduler->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return m_scheduler->isScheduled(key, this);
}

// --- event target ------------------------------------------------------------------------

bool Node::isEventTargetVisible() const {
    // One hidden ancestor is enough to make the node invisible. Opacity plays no part here.
    for (const Node* node = this; node != nullptr; node = node->m_parent) {
        if (!node->m_visible) {
            return false;
        }
    }
    return true;
}

bool Node::hitTest(const Vec2& worldPoint) const {
    const AffineTransform toWorld = getNodeToWorldTransform();
    if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0.0f) {
        return false;  // scaled to nothing (a popup that has not grown yet) covers no point
    }
    // Testing in the node's own space lets a turned or scaled node be checked against a plain
    // rectangle: at scale 2, a point 150 units along from the corner is 75 in the node and inside
    // a width of 100.
    const Vec2 local = toWorld.inverse().apply(worldPoint);
    return Rect(Vec2(), m_contentSize).containsPoint(local);
}

// Lists z-order and arrival from just below the root down to the node, so that two paths compared
// step by step give the drawing order. For A at z 1, arrival 3, the path is {1, 3}, {0, -1}; its
// child at z -1, arrival 5, has {1, 3}, {-1, 5}, {0, -1}, which sorts before A, as it is drawn. A
// root has only its own slot.
void Node::getDrawOrderPath(std::vector<DrawOrderStep>& path) const {
    path.clear();
    for (const Node* node = this; node->m_parent != nullptr; node = node->m_parent) {
        path.push_back({node->m_localZOrder, node->m_arrival});
    }
    std::reverse(path.begin(), path.end());
    // The node's own slot: after its children below zero, before those at zero and above.
    path.push_back({0, -1});
}

}  // namespace engine
