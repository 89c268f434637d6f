#pragma once

#include <functional>
#include <memory>

// One popup of the popup queue (PopUpQue): a task opens its popup in process() and completes
// when the player is done with it. The queue holds the owning reference and sets the
// completion action when the task is queued; a task completes at most once, and only a task
// that was queued and not cleared advances the queue. Close actions handed to popups should
// come from completer(), which shares ownership of the task, so a popup that outlives the
// queue's hold never reaches a destroyed task.
class PopUpTask : public std::enable_shared_from_this<PopUpTask> {
public:
    using CompletionAction = std::function<void()>;

    virtual ~PopUpTask() = default;

    // Opens the popup; called by the queue when the task comes first. The base opens nothing
    // (and so never completes by itself).
    virtual void process() {}

    void setCompletionAction(CompletionAction action) { m_completion = std::move(action); }
    // Empties the completion action: a later complete() advances nothing.
    void invalidateCallback() { m_completion = nullptr; }
    // Calls the completion action the first time only.
    void complete();
    bool isCompleted() const { return m_completed; }

protected:
    // complete() bound to a shared hold on this task; call only on a task owned by a
    // shared_ptr (every queued task is).
    std::function<void()> completer();

private:
    CompletionAction m_completion;
    bool m_completed = false;
};
