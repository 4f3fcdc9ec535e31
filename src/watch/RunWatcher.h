// The one feeder of the stack model and the queue model, for the real program and the replay
// alike: it joins the listeners of a backend and of the loop created on it, and follows the
// dispatches and pump calls, what the queue reports, the polls, the error boxes as they open,
// and the lines the program writes to its event log (the window's one list box, found at the
// first dispatch, before any handler has run, among the components of the dispatch target's
// owners), each at its moment on the backend's clock from the moment the watcher was made.
//
// Made after the application object and gone before it, on the GUI thread. A log line is
// recorded while the handler that writes it runs, so a sink that writes files or draws must
// wait until the loop is past it: see StackEventQueue.h.
#pragma once

#include "QueueModel.h"
#include "StackModel.h"
#include "loop/Backend.h"
#include "loop/Clock.h"
#include "loop/LoopObserver.h"
#include "text/TStrings.h"

class TListBox;

class RunWatcher final : private LoopObserver, private BackendObserver, private TStrings::Observer {
public:
    // `words`, the program's (RunWords.h), must outlive the watcher.
    RunWatcher(Backend& backend, StackSink& sink, const RunWords& words);
    RunWatcher(const RunWatcher&) = delete;
    RunWatcher& operator=(const RunWatcher&) = delete;
    ~RunWatcher() override;

    // The run ends at `at`: the bars still on the stack and what still waits go to the sink,
    // open.
    void finish(SteadyTime at)
    {
        model_.finish(at);
        queue_.finish(at);
    }

    // Brings the queue model to now, as each poll does: for a look at it between polls, as
    // while a modal box's own loop waits without polling.
    void settle() { queue_.settle(now()); }

    const StackModel& model() const { return model_; }
    const QueueModel& queue() const { return queue_; }
    // The moment on the model's scale: the time since the watching began.
    SteadyTime now() const { return clock_.steadyNow() - origin_; }

private:
    void dispatchBegin(MessageTarget& target) override;
    void dispatchEnd(MessageTarget& target) override;
    void pumpBegin() override { model_.pumpBegin(); }
    void pumpEnd() override { model_.pumpEnd(); }
    void posted(const Message& message) override;
    void taken(const Message& message) override { queue_.taken(message, now()); }
    void quitPosted() override { queue_.quitPosted(now()); }
    void quitTaken() override { queue_.quitTaken(now()); }
    void deadlineSet(const MessageTarget& timer, std::optional<SteadyTime> deadline) override;
    void dropped(const MessageTarget& target) override { queue_.dropped(target, now()); }
    void tickHeld() override { queue_.tickHeld(now()); }
    void polled() override { queue_.settle(now()); }
    void errorBoxShown(const AnsiString& caption, const AnsiString& text) override;
    void added(int index) override;

    Backend& backend_;
    Clock& clock_;
    SteadyTime origin_;
    StackModel model_;
    QueueModel queue_;
    bool logSought_ = false;
    TListBox* log_ = nullptr;
};
