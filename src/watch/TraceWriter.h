// A run in the Trace Event Format (JSON), which Perfetto, chrome://tracing and speedscope
// open, written as it goes: one process with one track, the GUI thread; a complete event per
// handler and per run of a routine (categories "handler" and "routine"), the states of each
// run as complete events nested in it (category "state"), each with its stack depth, the log
// lines and error boxes as instant events, each entry of the queue as instant events when it
// was posted or fell due, when the stack guard held it and when it was taken or dropped
// (category "queue"), and the queue's length as a counter track ("queue", its value
// "waiting"). Stamps are microseconds on the model's time scale.
//
// It is the format's array form, one event a line. Events reach the stream whole, at flush(),
// and the closing bracket at close(), after which the file is a whole JSON document; a file
// cut off before, by a process that was killed, ends after a whole event, and viewers read
// the array form without its closing bracket. As a sink of the stack model it writes each
// bar when it ends, so it keeps nothing of the run between flushes.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "StackSink.h"

class TraceWriter final : public StackSink {
public:
    explicit TraceWriter(std::ostream& out);
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    // Closes the document if close() has not.
    ~TraceWriter() { close(); }

    // Bars handed over together come out in the order viewers nest them by: by their
    // beginning, the longer first.
    void bars(std::span<const StackBar> bars);
    void line(const LogLine& line);
    void errorBox(const ErrorBoxShown& box);
    void queueItem(const QueueItem& item);
    void queueLength(const QueueLength& length);
    // Hands the events given since the last flush to the stream in one write, and flushes it.
    void flush();
    // Ends the document and flushes; once only.
    void close();

    void barEnded(const StackBar& bar) override { bars({&bar, 1}); }
    void lineAdded(const LogLine& added) override { line(added); }
    void errorBoxShown(const ErrorBoxShown& box) override { errorBox(box); }
    void queueItemEnded(const QueueItem& item) override { queueItem(item); }
    void queueLengthChanged(const QueueLength& length) override { queueLength(length); }

private:
    void write(const std::string& event);

    std::ostream& out_;
    std::string pending_; // whole events not yet handed to the stream
    bool closed_ = false;
};
