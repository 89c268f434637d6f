/*
 * Checks the ownership rules of the intrusive reference count: who adds a reference, who gives one
 * up, and when the object dies. Probe carries a pointer to a counter owned by the test, which
 * outlives the object and so can be read after its destruction. The tests follow the count through
 * copies, moves, casts, manual retain and release, and creation that fails halfway.
 */
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Counts its destructions, so a test can tell when the last reference went.
class Probe : public engine::Ref {
public:
    explicit Probe(int* destroyed) : m_destroyed(destroyed) {}

protected:
    ~Probe() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

class DerivedProbe : public Probe {
public:
    using Probe::Probe;
};

TEST(RefPtr, AdoptTakesTheFirstReferenceAndRawPointersAddOne) {
    int destroyed = 0;
    {
        auto owner = engine::makeRef<Probe>(&destroyed);
        EXPECT_EQ(owner->getReferenceCount(), 1u);
        {
            // Building from a raw pointer adds a reference, since the count lives in the object
            // itself; makeRef instead keeps the one the object is born with, hence 1 above and 2
            // here.
            engine::RefPtr<Probe> second(owner.get());  // shared with another holder
            EXPECT_EQ(owner->getReferenceCount(), 2u);
            engine::RefPtr<Probe> moved = std::move(second);
            EXPECT_EQ(owner->getReferenceCount(), 2u);
            EXPECT_FALSE(second);
        }
        EXPECT_EQ(owner->getReferenceCount(), 1u);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, ManualRetainKeepsTheObjectPastItsLastPointer) {
    int destroyed = 0;
    Probe* raw = nullptr;
    {
        auto owner = engine::makeRef<Probe>(&destroyed);
        raw = owner.get();
        // This reference belongs to no RefPtr, so leaving the scope drops the count from 2 to 1
        // and the object lives until the matching release().
        raw->retain();
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    raw->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, ConvertsToBaseAndAssignmentReleasesTheOldObject) {
    int destroyed = 0;
    engine::RefPtr<Probe> base = engine::makeRef<DerivedProbe>(&destroyed);
    EXPECT_EQ(base->getReferenceCount(), 1u);
    // The DerivedProbe loses its last reference here, so the counter goes to 1 while base already
    // holds the new Probe.
    base = engine::makeRef<Probe>(&destroyed);
    EXPECT_EQ(destroyed, 1);
    base = base;  // self-assignment keeps the object
    EXPECT_EQ(destroyed, 1);
    base.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(RefPtr, DynamicCastSharesTheReference) {
    int destroyed = 0;
    engine::RefPtr<Probe> base = engine::makeRef<DerivedProbe>(&destroyed);
    auto derived = engine::dynamicRefCast<DerivedProbe>(base);
    ASSERT_TRUE(derived);
    EXPECT_EQ(base->getReferenceCount(), 2u);
    // The plain Probe exists just as a temporary argument; the cast yields null without retaining
    // it, so it dies at the end of this statement.
    auto wrong = engine::dynamicRefCast<DerivedProbe>(engine::makeRef<Probe>(&destroyed));
    EXPECT_FALSE(wrong);
    EXPECT_EQ(destroyed, 1);  // the failed cast did not keep the temporary alive
}

// The create() convention: a default-constructed object with an init that may fail.
int g_viewsDestroyed = 0;
class View : public engine::Ref {
public:
    bool init(bool succeed) { return succeed; }

protected:
    ~View() override { ++g_viewsDestroyed; }
};

TEST(RefPtr, CreateInitializedGivesNullAndFreesTheObjectWhenInitFails) {
    g_viewsDestroyed = 0;
    auto good = engine::createInitialized<View>(true);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->getReferenceCount(), 1u);
    // The object is fully built before init reports failure, so its destructor must still run: the
    // counter reads 1 while good is alive.
    auto bad = engine::createInitialized<View>(false);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(g_viewsDestroyed, 1);
    good.reset();
    EXPECT_EQ(g_viewsDestroyed, 2);
}

}  // namespace
