#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "game/popup/PopUpTask.h"

// The one queue of popups outside a spin (daily bonus, wheel, shops, placements, version
// update, error messages): first in, first out, one on screen at a time. The first task is the
// one on screen; the next is opened when it completes. Owned by the composition root for the
// life of the process and used on the main thread only; it holds the owning reference to each
// task until the task completes or the queue is cleared.
class PopUpQue {
public:
    PopUpQue() = default;
    ~PopUpQue();
    PopUpQue(const PopUpQue&) = delete;
    PopUpQue& operator=(const PopUpQue&) = delete;

    // Appends the task (its completion action now advances this queue) and opens it at once
    // when nothing else is queued. A task that completes while still waiting leaves the queue
    // unshown. A null task, or one already queued or done, is refused (logged).
    void addTask(std::shared_ptr<PopUpTask> task);
    // Removes the first task (the one on screen) and opens the next one, if any.
    void taskCompletionCB();
    // Drops every task; none of them, even one still on screen, advances the queue any more.
    // Called before every scene switch.
    void clearAllTasks();

    std::size_t getTaskCount() const { return m_tasks.size(); }
    // True while a popup of the queue is on screen (or being opened).
    bool isShowing() const { return !m_tasks.empty(); }
    const PopUpTask* getCurrentTask() const {
        return m_tasks.empty() ? nullptr : m_tasks.front().get();
    }

private:
    void onTaskCompleted(const PopUpTask* task);
    void processFront();

    std::deque<std::shared_ptr<PopUpTask>> m_tasks;
    // Guards against opening tasks from inside another task's process() (a task that completes
    // at once): the outer loop opens the next one instead.
    bool m_processing = false;
    bool m_frontChanged = false;
};
