#pragma once

#include <memory>
#include <string>

// One step of the presentation that follows a spin. A link starts its work in process() and,
// when that work is done, calls processSuccessor() exactly once, which starts the next link
// inside the same call. Links are always shared objects (make_shared): a link that waits hands
// out a callback holding a shared pointer to itself, so a started chain needs no owner and is
// freed once its last pending callback is gone.
class ILink : public std::enable_shared_from_this<ILink> {
public:
    explicit ILink(std::shared_ptr<ILink> successor = nullptr)
        : m_successor(std::move(successor)) {}
    virtual ~ILink() = default;
    ILink(const ILink&) = delete;
    ILink& operator=(const ILink&) = delete;

    // Starts the successor, if any; does nothing at the end of the chain.
    virtual void processSuccessor() const;
    // Replaces the successor (the old one is released) and returns the new one.
    virtual std::shared_ptr<ILink> setSuccessor(std::shared_ptr<ILink> successor);
    // Starts this step; the base has no work and does not hand over.
    virtual void process() {}

    // A label for whoever reads a chain in a debugger or a log; the chain never reads it.
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    const std::shared_ptr<ILink>& getSuccessor() const { return m_successor; }

protected:
    // A shared pointer to this link, for callbacks that must keep it alive.
    std::shared_ptr<ILink> self() { return shared_from_this(); }

private:
    std::shared_ptr<ILink> m_successor;
    std::string m_name;
};
