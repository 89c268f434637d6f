#pragma once

#include <memory>

#include "game/flow/ILink.h"

// Strings links together in the order they are added. Start it with
// getFirstLink()->process(); the chain object may be dropped right after, the links keep each
// other (and their pending callbacks keep them) alive.
class Chain {
public:
    // Appends `link` after the last one. A null link is ignored.
    void addLink(std::shared_ptr<ILink> link);
    int getLength() const { return m_length; }
    // Null for an empty chain.
    std::shared_ptr<ILink> getFirstLink() const { return m_firstLink; }
    std::shared_ptr<ILink> getLastLink() const { return m_lastLink; }

private:
    int m_length = 0;
    std::shared_ptr<ILink> m_firstLink;
    std::shared_ptr<ILink> m_lastLink;
};
