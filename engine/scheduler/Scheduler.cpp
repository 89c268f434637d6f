/*
 * Runs timed and per-frame callbacks, each filed under an opaque target pointer, from update(),
 * which scales dt, walks the per-frame entries by priority and then the timers. While that walk is
 * in progress, additions wait in pending lists and removals only set a flag, so references into
 * the vectors stay valid; compact() then drops the flagged entries and merges the pending ones.
 * Outside the walk, the same calls take effect at once. Pausing is a separate set of targets
 * consulted by update(), so paused entries stay in place.
 */
#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <iterator>

#include "engine/threading/MainThreadQueue.h"

namespace engine {

Scheduler::Scheduler(MainThreadQueue& mainThreadQueue) : m_mainThreadQueue(mainThreadQueue) {}

Scheduler::~Scheduler() {
    // As in compact(): callbacks released here may call back into this scheduler.
    std::vector<Timer> timers = std::move(m_timers);
    std::vector<Timer> pendingTimers = std::move(m_pendingTimers);
    std::vector<Update> updates = std::move(m_updates);
    std::vector<Update> pendingUpdates = std::move(m_pendingUpdates);
    // The locals die at the closing brace, before the members do, so a call coming back from a
    // released callback finds valid, empty lists.
    m_timers.clear();
    m_pendingTimers.clear();
    m_updates.clear();
    m_pendingUpdates.clear();
}

// Looks in the pending list too, so a timer added during the current walk can already be found,
// replaced or cancelled. Flagged entries are skipped, which lets a key be reused before compact()
// has dropped its old timer.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) {
    auto matches = [&](const Timer& t) { return !t.removed && t.target == target && t.key == key; };
    auto it = std::find_if(m_timers.begin(), m_timers.end(), matches);
    if (it != m_timers.end()) {
        return &*it;
    }
    auto pending = std::find_if(m_pendingTimers.begin(), m_pendingTimers.end(), matches);
    return pending != m_pendingTimers.end() ? &*pending : nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) const {
    return const_cast<Scheduler*>(this)->findTimer(key, target);
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat,
                         float delay, const std::string& key) {
    unschedule(key, target);
    Timer timer;
    timer.id = m_nextId++;
    timer.target = target;
    timer.key = key;
    timer.callback = std::move(callback);
    // Negative times count as zero. A zero interval means once per update, and a zero delay makes
    // the first call wait one interval instead.
    timer.interval = std::max(0.0f, interval);
    timer.repeat = repeat;
    timer.delay = std::max(0.0f, delay);
    if (m_updating) {
        // Appending now could move the timer a running callback lives in.
        m_pendingTimers.push_back(std::move(timer));
    } else {
        m_timers.push_back(std::move(timer));
    }
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    Timer* timer = findTimer(key, target);
    if (timer == nullptr) {
        return;
    }
    timer->removed = true;
    m_needsCompaction = true;
    if (!m_updating) {
        compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::scheduleUpdate(Callback update, const void* target, int priority) {
    unscheduleUpdate(target);
    Update entry{m_nextId++, target, priority, std::move(update), false};
    if (m_updating) {
        m_pendingUpdates.push_back(std::move(entry));
        return;
    }
    // upper_bound places the entry after those of equal priority: with priorities 0, 0, 5 in the
    // list, a new 0 goes to index 2.
    auto position =
        std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                         [](int p, const Update& existing) { return p < existing.priority; });
    m_updates.insert(position, std::move(entry));
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto* list : {&m_updates, &m_pendingUpdates}) {
        for (Update& update : *list) {
            if (update.target == target && !update.removed) {
                update.removed = true;
                m_needsCompaction = true;
            }
        }
    }
    if (!m_updating) {
        compact();
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    auto matches = [&](const Update& u) { return !u.removed && u.target == target; };
    return std::any_of(m_updates.begin(), m_updates.end(), matches) ||
           std::any_of(m_pendingUpdates.begin(), m_pendingUpdates.end(), matches);
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto* list : {&m_timers, &m_pendingTimers}) {
        for (Timer& timer : *list) {
            if (timer.target == target) {
                timer.removed = true;
                m_needsCompaction = true;
            }
        }
    }
    // Also compacts on behalf of the timers flagged above, when no walk is in progress.
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&m_timers, &m_pendingTimers}) {
        for (Timer& timer : *list) {
            timer.removed = true;
        }
    }
    for (auto* list : {&m_updates, &m_pendingUpdates}) {
        for (Update& update : *list) {
            update.removed = true;
        }
    }
    m_needsCompaction = true;
    if (!m_updating) {
        compact();
    }
}

// The mark belongs to the target, not to its entries: it also covers callbacks scheduled later,
// outlasts unscheduling, and one resumeTarget() undoes any number of pauses.
void Scheduler::pauseTarget(const void* target) {
    m_pausedTargets.insert(target);
}

void Scheduler::resumeTarget(const void* target) {
    m_pausedTargets.erase(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return m_pausedTargets.count(target) != 0;
}

void Scheduler::performFunctionInMainThread(std::function<void()> work) {
    m_mainThreadQueue.post(std::move(work));
}

void Scheduler::runTimer(Timer& timer, float dt) {
    timer.elapsed += dt;
    // Makes one call and tells the caller whether it may go on catching up: false once the
    // callback has removed the timer, used up its repeats or paused its target.
    auto fire = [&](float passed) {
        ++timer.timesExecuted;
        // The first call is not counted as a repeat: with repeat 2, the third execution makes 3 >
        // 2 and ends the timer.
        if (timer.repeat != REPEAT_FOREVER && timer.timesExecuted > timer.repeat) {
            // Marked first, so the callback sees itself as no longer scheduled.
            timer.removed = true;
            m_needsCompaction = true;
        }
        // A copy: the callback may unschedule or replace itself while it runs.
        Callback callback = timer.callback;
        callback(passed);
        return !timer.removed && !isTargetPaused(timer.target);
    };

    // With delay 0.5, interval 0.25 and a step of 1.125, the delay fires first with 0.5, the loop
    // below fires twice with 0.25, and 0.125 is carried into the next update.
    if (!timer.delayDone) {
        const float first = timer.delay > 0.0f ? timer.delay : timer.interval;
        if (timer.elapsed < first) {
            return;
        }
        timer.delayDone = true;
        // With neither delay nor interval, the first call comes in the first update and receives
        // all the time elapsed.
        const float passed = first > 0.0f ? first : timer.elapsed;
        timer.elapsed -= passed;
        if (!fire(passed)) {
            return;
        }
    } else if (timer.interval <= 0.0f) {
        const float passed = timer.elapsed;
        timer.elapsed = 0.0f;
        fire(passed);
        return;
    }
    // Time left over after the delay is dropped here, since the loop below would never end when
    // subtracting a zero interval.
    if (timer.interval <= 0.0f) {
        timer.elapsed = 0.0f;
        return;
    }
    // A long step gives several calls of one interval each. If the target gets paused midway, the
    // unspent time stays in elapsed and is made up after it resumes.
    while (timer.elapsed >= timer.interval) {
        timer.elapsed -= timer.interval;
        if (!fire(timer.interval)) {
            return;
        }
    }
}

void Scheduler::update(float dt) {
    dt *= m_timeScale;
    m_updating = true;
    // Additions go to the pending lists, so neither vector grows while it is walked.
    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        Update& update = m_updates[i];
        // Checked just before each call, so an entry that an earlier callback removed or paused is
        // already skipped in this same walk.
        if (!update.removed && !isTargetPaused(update.target)) {
            Callback callback = update.callback;
            callback(dt);
        }
    }
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        Timer& timer = m_timers[i];
        if (!timer.removed && !isTargetPaused(timer.target)) {
            runTimer(timer, dt);
        }
    }
    // Lowered before compacting, so that unscheduling from a destructor set off by compact()
    // removes entries at once instead of just flagging them.
    m_updating = false;
    compact();
}

void Scheduler::compact() {
    // Callbacks can own the last reference to their node, whose destructor unschedules
    // itself here again: dropped entries die only after the lists are consistent.
    std::vector<Timer> doomedTimers;
    std::vector<Update> doomedUpdates;
    if (m_needsCompaction) {
        m_needsCompaction = false;
        auto moveOut = [](auto& list, auto& doomed) {
            // The partition is stable because order matters: timers run in the order they were
            // added, and updates must stay sorted by priority.
            auto firstRemoved = std::stable_partition(
                list.begin(), list.end(), [](const auto& entry) { return !entry.removed; });
            std::move(firstRemoved, list.end(), std::back_inserter(doomed));
            list.erase(firstRemoved, list.end());
        };
        moveOut(m_timers, doomedTimers);
        moveOut(m_pendingTimers, doomedTimers);
        moveOut(m_updates, doomedUpdates);
        moveOut(m_pendingUpdates, doomedUpdates);
    }
    // Runs even when nothing was flagged, as entries added during a walk reach the main lists only
    // here.
    for (Timer& timer : m_pendingTimers) {
        m_timers.push_back(std::move(timer));
    }
    m_pendingTimers.clear();
    std::vector<Update> pendingUpdates;
    pendingUpdates.swap(m_pendingUpdates);
    for (Update& update : pendingUpdates) {
        const int priority = update.priority;
        auto position =
            std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                             [](int p, const Update& existing) { return p < existing.priority; });
        m_updates.insert(position, std::move(update));
    }
}

// Leaves out flagged timers and includes pending ones, so the count is right even in the middle of
// an update; per-frame entries are not counted.
std::size_t Scheduler::getTimerCount() const {
    auto live = [](const Timer& t) { return !t.removed; };
    return static_cast<std::size_t>(
        std::count_if(m_timers.begin(), m_timers.end(), live) +
        std::count_if(m_pendingTimers.begin(), m_pendingTimers.end(), live));
}

}  // namespace engine
