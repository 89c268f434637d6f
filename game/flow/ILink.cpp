#include "game/flow/ILink.h"

void ILink::processSuccessor() const {
    // A copy, so that a successor which drops the chain while it runs stays alive until its
    // own process() returns.
    std::shared_ptr<ILink> successor = m_successor;
    if (successor) {
        successor->process();
    }
}

std::shared_ptr<ILink> ILink::setSuccessor(std::shared_ptr<ILink> successor) {
    m_successor = std::move(successor);
    return m_successor;
}
