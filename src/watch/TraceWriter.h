// A run in the Trace Event Format (JSON), which Perfetto, chrome://tracing and speedscope
// open, written as it goes: one process with one track, the GUI thread; a complete event per
// handler and per run of a routine (categories "handler" and "routine"), the states of each
// run as complete events nested in it (category "state"), each with its stack depth, and the log
// lines and error boxes as instant events. Stamps are microseconds on the model's time scale.
//
// The opening is written when the writer is made, each event as it is handed over, and the
// closing by close(), after which the file is a whole JSON document. As a sink of the stack
// model it writes each bar when it ends, so it keeps nothing of the run itself.
#pragma once

#include <ostream>
#include <span>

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
    // Ends the document and flushes the stream; once only.
    void close();

    void barEnded(const StackBar& bar) override { bars({&bar, 1}); }
    void lineAdded(const LogLine& added) override { line(added); }
    void errorBoxShown(const ErrorBoxShown& box) override { errorBox(box); }

private:
    void write(const std::string& event);

    std::ostream& out_;
    bool closed_ = false;
};
