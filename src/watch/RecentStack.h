// The last stretch of a run's call stack and queue, as a live picture needs it: the bars and
// queue items that ended within `span` of the latest moment it was told of, and, taken from
// the models on request, the bars still on the stack, the flags they hold, the standstill
// among them and what waits in the queue. A snapshot is a copy, so it can be drawn later,
// outside the handlers, while the run goes on.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "QueueModel.h"
#include "StackModel.h"
#include "StackSink.h"

struct StackSnapshot {
    SteadyTime now{};
    SteadyTime span{};
    std::vector<StackBar> bars; // the ended ones first, then the stack, outermost first
    std::optional<Standstill> standstill;
    int depth = 0;               // of the deepest bar shown
    std::size_t onStack = 0;     // the last bars: those on the stack, one per level from 1
    std::vector<FlagHold> flags; // held by runs on the stack
    // The queue items ended since `now - span`, in the order they ended, then those waiting
    // now, in the order a loop takes them, drawn as ending now.
    std::vector<QueueItem> queue;
    std::size_t waiting = 0; // the last items: those waiting

    // The bar of that number among those on the stack; none when it is not there.
    const StackBar* barOnStack(std::size_t number) const;
};

class RecentStack final : public StackSink {
public:
    explicit RecentStack(SteadyTime span) : span_(span) {}

    void barEnded(const StackBar& bar) override;
    void lineAdded(const LogLine&) override {}
    void errorBoxShown(const ErrorBoxShown&) override {}
    void queueItemEnded(const QueueItem& item) override;
    void queueLengthChanged(const QueueLength&) override {}

    // What is shown at `now`: the bars and items ended since `now - span`, those on the model's
    // stack and those waiting in its queue, drawn as ending now. Forgets what ended before.
    StackSnapshot snapshot(const StackModel& model, const QueueModel& queue, SteadyTime now);

private:
    SteadyTime span_;
    std::deque<StackBar> ended_;  // in the order they ended
    std::deque<QueueItem> taken_; // likewise
};
