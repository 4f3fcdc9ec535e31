#include "Replay.h"

#include <stdexcept>

void ReplayCollector::barEnded(const StackBar& bar)
{
    // Bars end inner first; the replay lists them in the order they began.
    if (replay_.bars.size() <= bar.number)
        replay_.bars.resize(bar.number + 1);
    replay_.bars[bar.number] = bar;
}

void ReplayCollector::queueItemEnded(const QueueItem& item)
{
    if (replay_.queueItems.size() <= item.number)
        replay_.queueItems.resize(item.number + 1);
    replay_.queueItems[item.number] = item;
}

const std::string& Replay::flagOf(const std::string& routine) const
{
    for (const Flag& flag : flags) {
        if (flag.routine == routine)
            return flag.name;
    }
    throw std::out_of_range("no busy flag is stated for " + routine);
}
