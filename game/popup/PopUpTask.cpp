#include "game/popup/PopUpTask.h"

void PopUpTask::complete() {
    if (m_completed) {
        return;
    }
    m_completed = true;
    // Taken out first: the action may drop the queue's hold on us or queue the next task.
    CompletionAction action = std::move(m_completion);
    m_completion = nullptr;
    if (action) {
        action();
    }
}

std::function<void()> PopUpTask::completer() {
    return [self = shared_from_this()] { self->complete(); };
}
