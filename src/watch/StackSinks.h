// Several sinks of one stack model: each is handed every bar, line and error box, in the
// order they were added.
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

private:
    std::vector<StackSink*> sinks_;
};
