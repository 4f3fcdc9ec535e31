// Where the stack model and the queue model hand what is complete: a bar once it has ended
// (or, open, when the watching stops), each log line as it is written, each error box as it
// is shown, each queue item once taken or dropped (or, waiting, when the watching stops) and
// the queue's length at each change. A sink may keep them all (the replay tool) or write them
// out and forget them (a long real run), so the models' own memory is only the bars on the
// stack and what waits.
#pragma once

#include <cstddef>
#include <string>

#include "QueueItem.h"
#include "StackBar.h"

struct LogLine {
    static constexpr std::size_t StampLength = 9; // "HH:NN:SS " before the message

    SteadyTime at;
    std::string item; // as the list holds it, stamp included
    int depth;        // handlers and runs on the stack, the writer included
};

struct ErrorBoxShown {
    SteadyTime at;
    std::string caption;
    std::string text;
    int depth;
    std::size_t linesBefore; // log lines written before it was shown
};

class StackSink {
public:
    virtual void barEnded(const StackBar& bar) = 0;
    virtual void lineAdded(const LogLine& line) = 0;
    virtual void errorBoxShown(const ErrorBoxShown& box) = 0;
    virtual void queueItemEnded(const QueueItem& item) = 0;
    virtual void queueLengthChanged(const QueueLength& length) = 0;

protected:
    ~StackSink() = default;
};
