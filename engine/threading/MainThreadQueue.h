#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work finished on another thread (HTTP, host callbacks) is posted here and run on the main
// thread when the frame loop drains the queue. The only locked structure of the engine.
class MainThreadQueue {
public:
    void post(std::function<void()> work);
    // Runs everything posted so far, in posting order; work posted while draining waits for
    // the next drain. Returns how many items ran.
    std::size_t drain();
    std::size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_items;
};

}  // namespace engine
