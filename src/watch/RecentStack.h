// The last stretch of a run's call stack, as a live picture needs it: the bars that ended
// within `span` of the latest moment it was told of, and, taken from the model on request,
// the bars still on the stack, the flags they hold and the standstill among them. A snapshot is a
// copy, so it can be drawn later, outside the handlers, while the run goes on.
#pragma once

#include <deque>
#include <optional>
#include <vector>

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
};

class RecentStack final : public StackSink {
public:
    explicit RecentStack(SteadyTime span) : span_(span) {}

    void barEnded(const StackBar& bar) override;
    void lineAdded(const LogLine&) override {}
    void errorBoxShown(const ErrorBoxShown&) override {}

    // What is shown at `now`: the bars ended since `now - span` and those on the model's stack,
    // drawn as ending now. Forgets the bars ended before.
    StackSnapshot snapshot(const StackModel& model, SteadyTime now);

private:
    SteadyTime span_;
    std::deque<StackBar> ended_; // in the order they ended
};
