#include "game/flow/ActionLink.h"

#include <cstdio>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"

namespace {

// The hand-over as an instant call that keeps the link alive until it runs.
engine::RefPtr<engine::CallFunc> handOverCall(std::shared_ptr<ILink> link) {
    return engine::CallFunc::create([link = std::move(link)] { link->processSuccessor(); });
}

}  // namespace

ActionLink::ActionLink(engine::RefPtr<engine::Node> node,
                       engine::RefPtr<engine::FiniteTimeAction> action)
    : m_node(std::move(node)), m_finiteAction(action.get()) {
    m_action = std::move(action);
}

void ActionLink::process() {
    if (!m_node) {
        // Nothing to wait for: the step is over at once rather than stopping the chain.
        std::fprintf(stderr, "[chain] link \"%s\" has no node; handing over at once\n",
                     getName().c_str());
        processSuccessor();
        return;
    }
    engine::RefPtr<engine::Action> sequence;
    if (m_action) {
        sequence = engine::Sequence::create(std::vector<engine::RefPtr<engine::FiniteTimeAction>>{
            m_finiteAction, handOverCall(self())});
    } else {
        sequence = handOverCall(self());
    }
    m_node->runAction(sequence);
}

void ActionLink::processSuccessor() const {
    ILink::processSuccessor();
    m_node.reset();
    m_action.reset();
}

WinCycleActionLink::WinCycleActionLink(engine::RefPtr<engine::Node> node,
                                       engine::RefPtr<engine::Action> action)
    : ActionLink(std::move(node), nullptr) {
    m_action = std::move(action);
}

void WinCycleActionLink::process() {
    if (!m_node) {
        std::fprintf(stderr, "[chain] link \"%s\" has no node; handing over at once\n",
                     getName().c_str());
        processSuccessor();
        return;
    }
    // The node's action system holds the cycle from here on; the link lets go of it at the
    // hand-over.
    if (m_action) {
        m_node->runAction(m_action);
    }
    m_node->runAction(handOverCall(self()));
}
