// One entry of the GUI thread's queue over time, as the watch on a run sees it: a posted
// message (a click, a toggle, the close box), the quit request, or a timer's tick, from the
// moment it began to wait until a loop took it or it was dropped. Input waits from when the
// user made it, which comes before the loop collected it when a handler computed without
// pumping meanwhile; a tick waits from its deadline. Items are numbered in the order the watch
// learned of them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "loop/Clock.h"

struct QueueItem {
    enum class Kind { Input, Quit, Tick }; // in the order a loop takes them
    enum class Ending { Waiting, Taken, Dropped };

    std::size_t number = 0;
    Kind kind = Kind::Input;
    std::string name;    // "Close() click", "CheckBox1 checked", "close box", "quit request",
                         // "Timer1 tick"
    SteadyTime since{};  // made, requested or due
    SteadyTime queued{}; // when the loop's queue got it: posted, or due
    SteadyTime end = SteadyTime::max();  // taken or dropped
    Ending ending = Ending::Waiting;     // Waiting: still waiting when the watching stopped
    std::optional<SteadyTime> heldSince; // a tick the stack guard held: from the first pass
    std::size_t linesBeforeQueued = 0;   // log lines written before the queue got it
    std::size_t linesBeforeEnd = 0;      // log lines written before it was taken or dropped
    // The order of what the watch saw: the events before it was queued and ended, counting
    // each log line and each entry queued or ended.
    std::size_t queuedEvent = 0;
    std::size_t endEvent = static_cast<std::size_t>(-1); // still waiting: never

    // Whether it waits at `at` in the run, just after `lines` log lines were written: from
    // the moment it was queued, or, had it begun to wait before that, from then; a tick once
    // its deadline has passed.
    bool waitsAt(SteadyTime at, std::size_t lines) const
    {
        if (linesBeforeEnd < lines)
            return false;
        if (kind == Kind::Tick || linesBeforeQueued >= lines)
            return since < at;
        return since <= at;
    }
    // Whether it waits just after the watch's event `event`, at `at`: from that event on if it
    // was queued by then, and otherwise had it begun to wait before `at`.
    bool waitsAfter(std::size_t event, SteadyTime at) const
    {
        if (endEvent <= event)
            return false;
        if (kind == Kind::Tick || queuedEvent > event)
            return since < at;
        return true;
    }
};

// The order in which a loop takes what waits: posted input as it was posted, then the quit
// request, then the due ticks, earliest deadline first.
inline bool takenBefore(const QueueItem& a, const QueueItem& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == QueueItem::Kind::Tick && a.since != b.since)
        return a.since < b.since;
    return a.number < b.number;
}

// How many entries the loop's queue holds, from `at` on: input from when it was posted.
struct QueueLength {
    SteadyTime at;
    int waiting;
};
