// The replay as a picture (SVG): virtual time runs to the right, labelled with the wall clock
// of the log's stamps, and the call stack grows upwards, one row per depth. Every handler and
// every run of a routine is one bar (a group of class "bar") coloured by its states; log lines
// are dots on the row of their writer, error boxes red marks; a legend explains the colours and
// the title says how the replay ended. Rows shrink as the stack deepens, so a standstill of a
// minute, a staircase of waiting runs, still fits one screen.
//
// Under the stack, on the same time axis, a lane shows what waited in the queue: each item (a
// group of class "queue") a bar from when it began to wait (input: when it was made; a tick:
// its deadline) to when it was taken, marked there with a dark end, or dropped, marked with
// an x; one still waiting runs to the right edge. A tick the stack guard held turns from the
// shade of a due tick to that of a held one. Items waiting at once take sub-rows of their
// own. A tick that waited less than a pixel is left out, as the heartbeat's ticks taken at
// once are; input and the quit request always show, at least as a sliver.
#pragma once

#include <ostream>

#include "Replay.h"

void writeSvg(std::ostream& out, const Replay& replay);
