// A scenario's actions, posted to the program's loop one after another in the order they are
// written, at most one at each poll of the backend, the moment at which a real loop collects
// input.
//
// A timed action is posted at the first poll from its moment on. An action anchored to the log
// (a recorded one: it was taken after the log's N-th line and before the next) is posted at
// the first poll that finds N lines from its moment on; or, earlier, at the last poll before
// the program may write line N+1 without polling again: when a tick that writes a line is taken
// next (posted input goes first), at the end of a computation's last pump call, and, for an
// action taken in the pump call during which line N was written, at the end of that call. A
// replay that has passed line N already has gone its own way; the action is posted at once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "Scenario.h"
#include "loop/Clock.h"

class ScriptedInput {
public:
    // What the poll in progress finds.
    struct Poll {
        SteadyTime now;
        std::size_t lines;          // in the log
        bool lineWritingTickNext;   // a tick whose handler writes a line is taken next
        bool pumpReturns;           // nothing is taken after this poll: its pump call returns
        bool lastPumpOfComputation; // the pump call in progress is a computation's last
    };

    struct Entry {
        Milliseconds at;
        std::optional<Scenario::Anchor> anchor;
        std::function<void()> post;
    };

    explicit ScriptedInput(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    // A pump call begins or ends with `lines` in the log.
    void pumpBegin(std::size_t lines) { pumpLines_.push_back(lines); }
    void pumpEnd() { pumpLines_.pop_back(); }

    // Posts the next action if it is due at this poll.
    void poll(const Poll& poll);

private:
    bool due(const Entry& entry, const Poll& poll) const;

    std::vector<Entry> entries_;
    std::size_t next_ = 0;
    std::vector<std::size_t> pumpLines_; // the lines in the log as each open pump call began
};
