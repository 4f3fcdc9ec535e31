// The call stack of a snapshot's moment in one sentence, for a learner who looks at it in
// the middle of a run: who computes, who waits for what and how deep the stack is; in a
// standstill, which run holds the flag, which waits for it and how many wait on top. The
// words are the program's names (Function1, Timer1) and the levels those of the picture,
// 1 for a handler the main loop dispatched.
#pragma once

#include <string>

#include "RecentStack.h"

std::string describeStack(const StackSnapshot& shot);
