// The replay as a picture (SVG): virtual time runs to the right, labelled with the wall clock
// of the log's stamps, and the call stack grows upwards, one row per depth. Every handler and
// every run of a routine is one bar (a group of class "bar") coloured by its states; log lines
// are dots on the row of their writer, error boxes red marks; a legend explains the colours and
// the title says how the replay ended. Rows shrink as the stack deepens, so a standstill of a
// minute, a staircase of waiting runs, still fits one screen.
#pragma once

#include <ostream>

#include "Replay.h"

void writeSvg(std::ostream& out, const Replay& replay);
