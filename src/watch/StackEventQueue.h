// Holds what the stack model hands out until the loop is past the handler that caused it:
// the model records into the queue, and a pace of the watching's own (a toolkit timer, which
// may fire in a later pump call's poll, or the end of the run) hands the queue on, in order,
// to the sinks that write or draw; never in the middle of the handler that made the event.
// It holds only what came since it was last drained.
#pragma once

#include <variant>
#include <vector>

#include "StackSink.h"

class StackEventQueue final : public StackSink {
public:
    void barEnded(const StackBar& bar) override { events_.emplace_back(bar); }
    void lineAdded(const LogLine& line) override { events_.emplace_back(line); }
    void errorBoxShown(const ErrorBoxShown& box) override { events_.emplace_back(box); }
    void queueItemEnded(const QueueItem& item) override { events_.emplace_back(item); }
    void queueLengthChanged(const QueueLength& length) override { events_.emplace_back(length); }

    // Hands everything held to `sink`, oldest first, and forgets it.
    void drainInto(StackSink& sink);

private:
    std::vector<std::variant<StackBar, LogLine, ErrorBoxShown, QueueItem, QueueLength>> events_;
};
