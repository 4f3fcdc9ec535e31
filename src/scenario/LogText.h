// The replay as text. The log: every line as the window's list holds it. The stack view: each
// line indented two blanks per handler or run below its writer, error boxes in between, and a
// closing summary of what is still on the call stack, the busy flags, the work buffers held,
// the termination request and how the replay ended.
#pragma once

#include <ostream>

#include "Replay.h"

void writeLog(std::ostream& out, const Replay& replay);
void writeStackView(std::ostream& out, const Replay& replay);
