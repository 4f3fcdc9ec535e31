// An independent replay of a run against the program's rules: the call stack of handlers
// and work routines, the busy flags, where a handler may start (only from the main loop or
// from a message pump call: a wait loop, or a computation while CheckBox1 is on), the run
// abandoned by an allocation failure, the timers' switching, and the end of the program
// once a quit request was made and no handler is left. Written from the rules, not from
// the program: it knows the log texts and what each step may be followed by.
#pragma once

#include <memory>
#include <string>

#include "TraceEvent.h"

// Takes a run's events as they happen, so that a broken rule is known at once.
class RuleChecker {
public:
    RuleChecker();
    ~RuleChecker();

    void see(const TraceEvent& event);
    // The run has ended: no handler may be left on the stack, and a quit request was made.
    void end();
    // The first broken rule, with the number of its event; empty while all hold.
    const std::string& violation() const;

private:
    class Replay;
    std::unique_ptr<Replay> replay_;
};
