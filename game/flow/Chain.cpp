/*
 * Builds a singly linked run of steps, keeping both ends for constant-time appends.
 */
#include "game/flow/Chain.h"

void Chain::addLink(std::shared_ptr<ILink> link) {
    if (!link) {
        return;
    }
    if (m_firstLink) {
        m_lastLink->setSuccessor(link);
    } else {
        m_firstLink = link;
    }
    m_lastLink = std::move(link);
    ++m_length;
}
