// The replay in the Trace Event Format (JSON), which Perfetto, chrome://tracing and speedscope
// open: one process with one track, the GUI thread; a complete event per handler and per run
// of a routine (categories "handler" and "routine"), the states of each run as complete events
// nested in it (category "state"), and the log lines and error boxes as instant events.
// Stamps are microseconds of virtual time from the start of the scenario.
#pragma once

#include <ostream>

#include "Replay.h"

void WriteTrace(std::ostream& out, const Replay& replay);
