// The replay in the Trace Event Format (see watch/TraceWriter.h), written whole at its end:
// the spans of all its bars first, in the order viewers nest them by, then its log lines, its
// error boxes, its queue items and the queue's lengths. Stamps are microseconds of virtual time
// from the start of the scenario.
#pragma once

#include <ostream>

#include "Replay.h"

void writeTrace(std::ostream& out, const Replay& replay);
