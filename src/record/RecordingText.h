// Writes a recorded run as a scenario (docs/scenarios.md) that vantrel-scenario replays: the
// start, the measured computation and wait pass (each with a comment that says how it was
// measured and what it came to, or leaving the default when none was measured), each
// computation's own length, every action at its moment with its place in the log, and an end
// a second after the run ended, so that a replay ends with the program rather than before it.
// Actions are named by their component names, which are unique in the window, with the caption as a
// comment.
#pragma once

#include <string>

#include "RunRecord.h"

// `now` (since the record's start) stands for the end when the run has not ended.
std::string recordingText(const RunRecord& record, SteadyTime now);
