#include "Replay.h"

void ReplayCollector::barEnded(const StackBar& bar)
{
    // Bars end inner first; the replay lists them in the order they began.
    if (replay_.bars.size() <= bar.number)
        replay_.bars.resize(bar.number + 1);
    replay_.bars[bar.number] = bar;
}
