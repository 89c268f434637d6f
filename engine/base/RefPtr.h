#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

// Owning pointer to a Ref: holds one reference while it points to the object. Built from a raw
// pointer it adds a reference (the object stays owned by its other holders too); adopt() takes
// over the creator's first reference instead.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : m_object(object) { retainObject(); }
    RefPtr(const RefPtr& other) : m_object(other.m_object) { retainObject(); }
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) : m_object(other.get()) {
        retainObject();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& other) noexcept : m_object(other.detach()) {}
    ~RefPtr() { releaseObject(); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Takes ownership of a reference the caller already holds (a freshly made object).
    static RefPtr adopt(T* object) {
        RefPtr result;
        result.m_object = object;
        return result;
    }
    // Gives up the held reference without releasing it.
    T* detach() { return std::exchange(m_object, nullptr); }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& other) noexcept { std::swap(m_object, other.m_object); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    template <class U>
    bool operator==(const RefPtr<U>& other) const {
        return m_object == other.get();
    }
    bool operator==(const T* other) const { return m_object == other; }
    bool operator==(std::nullptr_t) const { return m_object == nullptr; }

private:
    void retainObject() {
        if (m_object) {
            m_object->retain();
        }
    }
    void releaseObject() {
        if (m_object) {
            std::exchange(m_object, nullptr)->release();
        }
    }

    T* m_object = nullptr;
};

// Makes a new object owned by the returned pointer (its first reference).
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// The create() convention: make the object, run its init, give null when init fails.
template <class T, class... Args>
RefPtr<T> createInitialized(Args&&... args) {
    RefPtr<T> object = makeRef<T>();
    if (!object->init(std::forward<Args>(args)...)) {
        return nullptr;
    }
    return object;
}

template <class T, class U>
RefPtr<T> dynamicRefCast(const RefPtr<U>& object) {
    return RefPtr<T>(dynamic_cast<T*>(object.get()));
}

}  // namespace engine

template <class T>
struct std::hash<engine::RefPtr<T>> {
    std::size_t operator()(const engine::RefPtr<T>& p) const noexcept {
        return std::hash<T*>()(p.get());
    }
};
