// The call stack of a run over time, built from what the loop reports and what the program
// writes to its log. Dispatches to buttons and to the test timers open handler bars; the
// heartbeat timer, check box toggles and the close box run no handler worth a bar and only
// keep the nesting. A routine's run begins with its "try to use" line, computes from its
// "start using" line and ends with its "finished" line, or with its handler when an
// exception left it. The busy flags follow the same lines and the line that clears them. It
// learns those lines, the routines and the heartbeat timer from the program (RunWords.h).
//
// The model keeps only the bars on the stack; each bar, line and error box goes to the sink
// once complete. Times are the caller's, on one steady scale.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RunWords.h"
#include "StackBar.h"
#include "StackSink.h"

class TComponent;

class StackModel {
public:
    // `words` must outlive the model.
    StackModel(StackSink& sink, const RunWords& words) : sink_(sink), words_(words) {}

    void dispatchBegin(TComponent& target, SteadyTime now);
    void dispatchEnd(SteadyTime now);
    void pumpBegin();
    void pumpEnd();
    void lineAdded(std::string_view item, SteadyTime now);
    void errorBoxShown(const std::string& caption, const std::string& text, SteadyTime now);
    // Hands the bars still on the stack to the sink, open and ending now, outermost first,
    // and forgets them. The watching ends here: later reports are ignored.
    void finish(SteadyTime now);

    // The numbers of the bars on the stack, outermost first.
    std::vector<std::size_t> stack() const;
    // Copies of the bars on the stack as they stand, outermost first; each still ending.
    std::vector<StackBar> openBars() const;
    // The lowest run on the stack that waits for a flag a run below it holds.
    std::optional<Standstill> standstill() const;
    // The flags held by runs on the stack, by routine name.
    std::vector<FlagHold> flagHolds() const;
    // Whether the busy flag of `routine`, one of the words' routines, is set.
    bool busy(const std::string& routine) const;
    // ProcessMessages() calls made so far.
    long long pumpCalls() const { return pumpCalls_; }

private:
    struct Frame {
        std::optional<StackBar> bar;        // none: a dispatch without a bar
        RunState phase = RunState::Handler; // the state it is in when on top
        int openPumpCalls = 0;
    };

    int depth() const;
    Frame* topShown();
    void openBar(StackBar bar, RunState state, SteadyTime now);
    void closeBar(SteadyTime now, bool failed);
    // `callee`: the routine a Calling bar calls.
    static void setState(StackBar& bar, RunState state, SteadyTime now,
                         const std::string& callee = {});
    bool routineOnTop() const
    {
        return !frames_.empty() && frames_.back().bar && frames_.back().bar->routine;
    }

    StackSink& sink_;
    const RunWords& words_;
    std::vector<Frame> frames_;
    std::map<std::string, std::size_t> flagSetBy_; // by routine: the bar of the run that set it
    std::size_t barsBegun_ = 0;
    std::size_t linesAdded_ = 0;
    long long pumpCalls_ = 0;
    bool finished_ = false;
    std::map<std::string, bool> busy_; // by routine
};
