/*
 * Hands work from any thread to the one that drains the queue, with a mutex guarding the list.
 */
#include "engine/threading/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.push_back(std::move(work));
}

std::size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> items;
    {
        // Swapping the list out lets items run unlocked, so they can post more work without
        // deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        items.swap(m_items);
    }
    for (auto& item : items) {
        item();
    }
    return items.size();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size();
}

}  // namespace engine
