// What waits in the queue at a moment, in one sentence, beside the one about the stack: each
// entry in the order a loop takes it, the quit request told with what waits ahead
// of it, a tick with whether the stack guard holds it ("In the queue: Close() click; quit
// request waiting behind 1 click; Timer1 tick."); nothing when nothing waits. It names no
// ages, so its words change only when what waits does.
#pragma once

#include <string>
#include <vector>

#include "QueueItem.h"

// The name of an entry of a picture's queue lane at `now`: a tick still waiting says whether the
// stack guard holds it or how long ago it fell due ("Timer1 tick, due 2.3 s ago").
std::string laneName(const QueueItem& item, bool stillWaiting, SteadyTime now);

// `waiting`: what waits at `now`, in the order a loop takes it.
std::string describeQueue(const std::vector<const QueueItem*>& waiting, SteadyTime now);
