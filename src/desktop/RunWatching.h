// What the command line asks to watch of the real run, set up around the program's loop, whose
// listeners they join: the recording (RunRecording.h), and the stack model, which follows the
// loop, the log and the error boxes (watch/RunWatcher.h) and whose bars wait in a queue until
// a timer of this object's own, outside the program's timers and handlers, passes them on to
// the trace writer and the call-stack window, which then draws a snapshot; the trace gets what
// it was given at each pass of that timer. An ending signal, or an exit() while the program
// runs (ProcessEndings.h), ends the run in order: the recording is written, the watching
// finishes and the trace is closed before the process ends.
//
// Made after the application object and gone before it; finish() ends the watching when the
// program has ended. With nothing to watch, none is made and the run is as without it.
#pragma once

#include <QTimer>
#include <memory>
#include <optional>

#include "ProcessEndings.h"
#include "RunRecording.h"
#include "backend_qt/StackViewWindow.h"
#include "loop/Backend.h"
#include "watch/RecentStack.h"
#include "watch/RunWatcher.h"
#include "watch/StackEventQueue.h"
#include "watch/StackSinks.h"

class TraceWriter;

class RunWatching {
public:
    struct Watchers {
        TraceWriter* trace = nullptr;             // where the run goes in the Trace Event Format
        bool stackView = false;                   // the "Call stack" window
        RunRecording* recording = nullptr;        // the run recorded as a scenario
        ProcessEndings* processEndings = nullptr; // taken over when a file is to be finished

        bool any() const { return trace != nullptr || stackView || recording != nullptr; }
    };

    // What `watchers` points to, and the program's `words` (watch/RunWords.h), must outlive this.
    RunWatching(Backend& backend, Watchers watchers, const RunWords& words);
    RunWatching(const RunWatching&) = delete;
    RunWatching& operator=(const RunWatching&) = delete;
    ~RunWatching();

    // Hands the bars still on the stack and all that waits on to the trace, and closes it.
    void finish();

private:
    void drain();

    TraceWriter* trace_;
    StackEventQueue pending_;
    std::optional<RunWatcher> watcher_;
    StackSinks sinks_;
    std::optional<RecentStack> recent_;
    std::unique_ptr<StackViewWindow> view_;
    QTimer drainTimer_;
    std::optional<RunRecording::Session> recording_;
    // Last, so that no ending is taken once the rest is going.
    std::optional<ProcessEndings::Watch> endingWatch_;
};
