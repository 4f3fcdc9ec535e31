#include "RecentStack.h"

#include <algorithm>

const StackBar* StackSnapshot::barOnStack(std::size_t number) const
{
    const std::size_t count = std::min(onStack, bars.size());
    for (std::size_t i = bars.size() - count; i < bars.size(); ++i) {
        if (bars[i].number == number)
            return &bars[i];
    }
    return nullptr;
}

void RecentStack::barEnded(const StackBar& bar)
{
    ended_.push_back(bar);
}

void RecentStack::queueItemEnded(const QueueItem& item)
{
    taken_.push_back(item);
}

StackSnapshot RecentStack::snapshot(const StackModel& model, const QueueModel& queue,
                                    SteadyTime now)
{
    const SteadyTime from = now - span_;
    while (!ended_.empty() && ended_.front().end < from)
        ended_.pop_front();
    while (!taken_.empty() && taken_.front().end < from)
        taken_.pop_front();
    StackSnapshot shot{now,
                       span_,
                       {ended_.begin(), ended_.end()},
                       model.standstill(),
                       0,
                       0,
                       model.flagHolds(),
                       {taken_.begin(), taken_.end()},
                       0};
    for (StackBar bar : model.openBars()) {
        ++shot.onStack;
        bar.end = now;
        if (!bar.segments.empty())
            bar.segments.back().end = now;
        shot.bars.push_back(std::move(bar));
    }
    for (const StackBar& bar : shot.bars)
        shot.depth = std::max(shot.depth, bar.depth);
    for (QueueItem item : queue.waiting()) {
        ++shot.waiting;
        item.end = now;
        shot.queue.push_back(std::move(item));
    }
    return shot;
}
