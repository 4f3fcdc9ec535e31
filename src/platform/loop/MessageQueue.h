// The GUI thread's queue, with the classic retrieval rules: posted messages first in FIFO
// order; then the quit request, a flag rather than an entry; then the tick of a timer whose
// deadline has passed. A tick exists only while nothing else waits, so a timer has at most
// one pending tick. Taking it advances the deadline from the previous one by whole periods,
// skipping those already missed, so the timer keeps its phase; arming starts a fresh period.
// Its observers are told of every change to what waits, as it happens (LoopObserver.h).
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "Clock.h"
#include "LoopObserver.h"
#include "Message.h"
#include "observers/ObserverList.h"

class MessageQueue {
public:
    struct Entry {
        enum class Kind { Message, Quit } kind;
        Message message; // Kind::Message: posted, or a timer's tick
    };

    MessageQueue(Clock& clock, ObserverList<LoopObserver>& observers)
        : clock_(clock), observers_(observers)
    {
    }

    void post(const Message& message);
    void postQuit();
    bool hasPosted() const { return !posted_.empty(); }
    // True from the quit request until a loop takes it.
    bool quitRequested() const { return quitRequested_; }

    // Arms `timer` with a fresh period from now, replacing any earlier arming; its ticks are
    // messages of kind Tick addressed to it.
    void startTimer(MessageTarget* timer, Milliseconds interval);
    // Disarms `timer`; a tick that was due is dropped.
    void stopTimer(MessageTarget* timer);
    // Drops every posted message to `target` and disarms it: it is going away.
    void forget(MessageTarget* target);

    // The next entry; a due tick only when `ticks` is true, otherwise it stays due.
    std::optional<Entry> take(bool ticks = true);
    // The earliest moment a timer falls due, if any is armed.
    std::optional<SteadyTime> nextDeadline() const;
    // The timer whose tick take() would yield now were nothing posted, if any is due.
    const MessageTarget* dueTimer() const;

private:
    struct ArmedTimer {
        MessageTarget* timer;
        SteadyTime interval;
        SteadyTime deadline;
    };

    // The armed timer whose deadline passed first, if any has.
    const ArmedTimer* firstDue() const;
    void tellDeadline(const MessageTarget* timer, std::optional<SteadyTime> deadline);

    Clock& clock_;
    std::deque<Message> posted_;
    bool quitRequested_ = false;
    std::vector<ArmedTimer> timers_;
    ObserverList<LoopObserver>& observers_;
};
