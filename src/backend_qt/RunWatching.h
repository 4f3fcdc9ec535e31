// What the command line asks to watch of the real run, set up around the program's loop:
// the stack model follows the loop and the log (watch/RunWatcher.h), and what it hands out
// waits in a queue until a timer of this object's own, outside the program's timers and
// handlers, passes it on to the trace writer and the call-stack window, which then draws a
// snapshot. SIGTERM ends the run in order: the watching finishes and the trace is closed
// before the process ends by the signal.
//
// Made after the application object and gone before it; finish() ends the watching when the
// program has ended. With nothing to watch, none is made and the run is as without it.
#pragma once

#include <QTimer>
#include <memory>
#include <optional>

#include "StackViewWindow.h"
#include "TerminationSignal.h"
#include "loop/LoopObservers.h"
#include "watch/RecentStack.h"
#include "watch/RunWatcher.h"
#include "watch/StackEventQueue.h"
#include "watch/StackSinks.h"

class QtBackend;
class TraceWriter;

class RunWatching {
public:
    struct Watchers {
        TraceWriter* trace = nullptr; // where the run goes in the Trace Event Format, if anywhere
        bool stackView = false;       // the "Call stack" window
    };

    // The trace writer must outlive this.
    RunWatching(QtBackend& backend, Watchers watchers);
    RunWatching(const RunWatching&) = delete;
    RunWatching& operator=(const RunWatching&) = delete;
    ~RunWatching();

    // Hands the bars still on the stack and all that waits on to the trace, and closes it.
    void finish();

private:
    void drain();

    QtBackend& backend_;
    TraceWriter* trace_;
    StackEventQueue pending_;
    RunWatcher watcher_;
    LoopObservers observers_;
    StackSinks sinks_;
    std::optional<RecentStack> recent_;
    std::unique_ptr<StackViewWindow> view_;
    QTimer drainTimer_;
    TerminationSignal termination_;
};
