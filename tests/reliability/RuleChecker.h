// An independent replay of a run against the program's rules: the call stack of handlers
// and work routines, the busy flags, where a handler may start (only from the main loop or
// from a message pump call: a wait loop, or a computation while CheckBox1 is on), the run
// abandoned by an allocation failure, the timers' switching, and the end of the program
// once a quit request was made and no handler is left. Written from the rules, not from
// the program: it knows the log texts and what each step may be followed by.
#pragma once

#include <string>
#include <vector>

#include "RunTrace.h"

// The first broken rule, or nothing when the whole trace keeps them. A run that ended
// is checked too: no handler left on the stack, and a quit request was made.
std::vector<std::string> checkRules(const RunTrace& trace);
