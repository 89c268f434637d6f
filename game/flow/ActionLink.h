#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/flow/ILink.h"

// A step that lasts as long as an engine action: process() runs the action on the node,
// followed by a call that hands over. The node and the action are retained until the
// hand-over. When the node's actions are stopped before the end (the next spin stops the
// scene's actions, a removed node is cleaned up), the call never comes and the chain is
// freed with the action.
class ActionLink : public ILink {
public:
    ActionLink(engine::RefPtr<engine::Node> node, engine::RefPtr<engine::FiniteTimeAction> action);
    void process() override;
    // Hands over first, then releases the node and the action.
    void processSuccessor() const override;

protected:
    // Released at the hand-over, which is const like every hand-over.
    mutable engine::RefPtr<engine::Node> m_node;
    mutable engine::RefPtr<engine::Action> m_action;

private:
    // The same object as m_action while it is held; what the sequence is built from.
    engine::FiniteTimeAction* m_finiteAction = nullptr;
};

// The endless win cycle: runs its repeat-forever action on the node and hands over on the
// next frame, through a separate call on the same node, while the cycle keeps repeating. The
// cycle ends when the node's actions are stopped (the next spin does so).
class WinCycleActionLink : public ActionLink {
public:
    WinCycleActionLink(engine::RefPtr<engine::Node> node, engine::RefPtr<engine::Action> action);
    void process() override;
};
