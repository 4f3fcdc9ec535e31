// Follows a run as it happens into a stack model: the loop's reports (as a loop observer) and
// the lines the program writes to its event log, the window's one list box, each with the
// moment it came on the given clock, from the moment the watcher was made. The log is found
// at the first dispatch, before any handler has run, among the components of the dispatch
// target's owners; its line hook is chained, not replaced.
//
// Made after the application object and gone before it, on the GUI thread. A log line is
// recorded while the handler that writes it runs, so a sink that writes files or draws must
// wait until the loop is past it: see StackEventQueue.h.
#pragma once

#include <functional>

#include "StackModel.h"
#include "loop/Clock.h"
#include "loop/LoopObserver.h"

class TListBox;

class RunWatcher final : public LoopObserver {
public:
    // `words`, the program's (RunWords.h), must outlive the watcher.
    RunWatcher(Clock& clock, StackSink& sink, const RunWords& words);
    RunWatcher(const RunWatcher&) = delete;
    RunWatcher& operator=(const RunWatcher&) = delete;
    ~RunWatcher() override;

    void dispatchBegin(MessageTarget& target) override;
    void dispatchEnd(MessageTarget& target) override;
    void pumpBegin() override { model_.pumpBegin(); }
    void pumpEnd() override { model_.pumpEnd(); }

    void errorBoxShown(const std::string& caption, const std::string& text);
    // The run ends: the bars still on the stack go to the sink, open.
    void finish() { model_.finish(now()); }

    const StackModel& model() const { return model_; }
    // The moment on the model's scale: the time since the watching began.
    SteadyTime now() const { return clock_.steadyNow() - origin_; }

private:
    void followLog(TComponent& target);

    Clock& clock_;
    SteadyTime origin_;
    StackModel model_;
    bool logSought_ = false;
    TListBox* log_ = nullptr;
    std::function<void(int)> logHook_; // the one the watcher chained to
};
