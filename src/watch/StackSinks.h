// Several sinks of one watch: each is handed every bar, line, error box, queue item and
// length, in the order they were added.
#pragma once

#include <vector>

#include "StackSink.h"

class StackSinks final : public StackSink {
public:
    void add(StackSink& sink) { sinks_.push_back(&sink); }

    void barEnded(const StackBar& bar) override
    {
        for (StackSink* sink : sinks_)
            sink->barEnded(bar);
    }
    void lineAdded(const LogLine& line) override
    {
        for (StackSink* sink : sinks_)
            sink->lineAdded(line);
    }
    void errorBoxShown(const ErrorBoxShown& box) override
    {
        for (StackSink* sink : sinks_)
            sink->errorBoxShown(box);
    }
    void queueItemEnded(const QueueItem& item) override
    {
        for (StackSink* sink : sinks_)
            sink->queueItemEnded(item);
    }
    void queueLengthChanged(const QueueLength& length) override
    {
        for (StackSink* sink : sinks_)
            sink->queueLengthChanged(length);
    }

private:
    std::vector<StackSink*> sinks_;
};
