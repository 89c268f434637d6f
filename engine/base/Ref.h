#pragma once

namespace engine {

// Intrusive reference count shared by every engine object that a tree, an action or a caller
// may hold. A new object starts with one reference, owned by whoever created it (normally the
// RefPtr returned by a static create()).
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Deletes the object when the last reference goes.
    void release();
    unsigned getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;
    virtual ~Ref() = default;

private:
    unsigned m_referenceCount = 1;
};

}  // namespace engine
