// What the command line asks to watch of the real run, set up around the program's loop:
// the stack model follows the loop and the log (watch/RunWatcher.h), and what it hands out
// waits in a queue until a timer of its own, outside the program's timers and handlers,
// passes it on to the trace writer. SIGTERM then ends the run in order: the watching finishes
// and the files are closed before the process ends by the signal.
//
// Made after the application object and gone before it; finish() ends the watching when the
// program has ended. With nothing to watch, none is made and the run is as without it.
#pragma once

#include <QTimer>
#include <memory>

#include "TerminationSignal.h"
#include "loop/LoopObservers.h"
#include "watch/RunWatcher.h"
#include "watch/StackEventQueue.h"

class QtBackend;
class TraceWriter;

class RunWatching {
public:
    // `trace`: where the run goes in the Trace Event Format; it must outlive this.
    RunWatching(QtBackend& backend, TraceWriter& trace);
    RunWatching(const RunWatching&) = delete;
    RunWatching& operator=(const RunWatching&) = delete;
    ~RunWatching();

    // Hands the bars still on the stack and all that waits on to the writers.
    void finish();

private:
    void drain();

    QtBackend& backend_;
    TraceWriter& trace_;
    StackEventQueue pending_;
    RunWatcher watcher_;
    LoopObservers observers_;
    QTimer drainTimer_;
    TerminationSignal termination_;
};
