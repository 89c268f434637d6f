#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

class MainThreadQueue;

// Timed callbacks per target (any object address, normally a Node), advanced by update(dt)
// once per frame. Main thread only, except performFunctionInMainThread.
//
// Each frame runs the per-frame updates (ascending priority, registration order on ties), then
// the timers in the order they were scheduled. A timer whose time came more than once within
// one dt is called once per elapsed interval, so time measured by timers does not drift with
// the frame rate. Callbacks may schedule and unschedule anything, themselves included; a
// callback scheduled during update() first runs in the next one.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    explicit Scheduler(MainThreadQueue& mainThreadQueue);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls back every `interval` seconds (0: every frame), first `delay` seconds after now (or
    // after one interval when delay is 0), and `repeat` more times after the first call
    // (REPEAT_FOREVER: until unscheduled). A key already scheduled for the target is replaced.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat,
                  float delay, const std::string& key);
    void schedule(Callback callback, const void* target, float interval, const std::string& key) {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, key);
    }
    void scheduleOnce(Callback callback, const void* target, float delay, const std::string& key) {
        schedule(std::move(callback), target, 0.0f, 0, delay, key);
    }
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // One per-frame update per target; a second call replaces the first.
    void scheduleUpdate(Callback update, const void* target, int priority);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    // Paused targets keep their callbacks (and their timing) but are skipped. The paused state
    // belongs to the target, callbacks scheduled later included.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Thread-safe: the work runs on the main thread at the start of the next frame.
    void performFunctionInMainThread(std::function<void()> work);

    void update(float dt);

    // Scales every dt given to update(); 1 by default.
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    std::size_t getTimerCount() const;

private:
    struct Timer {
        std::uint64_t id = 0;
        const void* target = nullptr;
        std::string key;
        Callback callback;
        float interval = 0.0f;
        unsigned repeat = 0;
        float delay = 0.0f;
        float elapsed = 0.0f;
        unsigned timesExecuted = 0;
        bool delayDone = false;
        bool removed = false;
    };
    struct Update {
        std::uint64_t id = 0;
        const void* target = nullptr;
        int priority = 0;
        Callback callback;
        bool removed = false;
    };

    void runTimer(Timer& timer, float dt);
    void compact();
    Timer* findTimer(const std::string& key, const void* target);
    const Timer* findTimer(const std::string& key, const void* target) const;

    MainThreadQueue& m_mainThreadQueue;
    std::vector<Timer> m_timers;
    std::vector<Timer> m_pendingTimers;
    std::vector<Update> m_updates;
    std::vector<Update> m_pendingUpdates;
    std::unordered_set<const void*> m_pausedTargets;
    std::uint64_t m_nextId = 1;
    bool m_updating = false;
    bool m_needsCompaction = false;
    float m_timeScale = 1.0f;
};

}  // namespace engine
