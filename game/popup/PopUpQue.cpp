#include "game/popup/PopUpQue.h"

#include <algorithm>
#include <cstdio>

PopUpQue::~PopUpQue() {
    clearAllTasks();
}

void PopUpQue::addTask(std::shared_ptr<PopUpTask> task) {
    if (!task) {
        std::fprintf(stderr, "[popup queue] a null task was not queued\n");
        return;
    }
    if (std::find(m_tasks.begin(), m_tasks.end(), task) != m_tasks.end() || task->isCompleted()) {
        std::fprintf(stderr, "[popup queue] a task already queued or done was not queued again\n");
        return;
    }
    const PopUpTask* key = task.get();
    task->setCompletionAction([this, key] { onTaskCompleted(key); });
    m_tasks.push_back(std::move(task));
    if (m_tasks.size() == 1) {
        processFront();
    }
}

void PopUpQue::onTaskCompleted(const PopUpTask* task) {
    // The task on screen moves the queue on; one that finished before its turn (its popup
    // is no longer wanted) just leaves the queue.
    if (!m_tasks.empty() && m_tasks.front().get() == task) {
        taskCompletionCB();
        return;
    }
    const auto waiting = std::find_if(m_tasks.begin(), m_tasks.end(),
                                      [task](const auto& queued) { return queued.get() == task; });
    if (waiting != m_tasks.end()) {
        m_tasks.erase(waiting);
    }
}

void PopUpQue::taskCompletionCB() {
    if (m_tasks.empty()) {
        return;
    }
    std::shared_ptr<PopUpTask> done = std::move(m_tasks.front());
    m_tasks.pop_front();
    done->invalidateCallback();
    processFront();
}

void PopUpQue::clearAllTasks() {
    for (const auto& task : m_tasks) {
        task->invalidateCallback();
    }
    m_tasks.clear();
    m_frontChanged = true;
}

void PopUpQue::processFront() {
    if (m_processing) {
        m_frontChanged = true;
        return;
    }
    while (!m_tasks.empty()) {
        // Held here too: the task may be cleared from inside its own process().
        std::shared_ptr<PopUpTask> front = m_tasks.front();
        m_processing = true;
        m_frontChanged = false;
        front->process();
        m_processing = false;
        if (!m_frontChanged) {
            return;  // on screen: the queue waits for it
        }
    }
}
