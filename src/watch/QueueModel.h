// What waits in the GUI thread's queue, built from what the queue and the loop report
// (loop/LoopObserver.h): the posted input in order with its targets, the quit request, each
// armed timer's next deadline and its tick once that has passed, and which ticks the stack
// guard holds. A tick is learned of at the first report after its deadline and waits from the
// deadline; the window's moves and resizes are not the program's input and are left out.
//
// The model keeps only what waits; each item goes to the sink once taken or dropped, and so
// does the queue's length at each change. Times are the caller's, on one steady scale.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "QueueItem.h"
#include "StackSink.h"

struct Message;
class MessageTarget;

class QueueModel {
public:
    explicit QueueModel(StackSink& sink) : sink_(sink) {}

    // Each report at `now`, after the ticks due by then: settle(now).
    void posted(const Message& message, SteadyTime made, SteadyTime now);
    void taken(const Message& message, SteadyTime now);
    void quitPosted(SteadyTime now);
    void quitTaken(SteadyTime now);
    void deadlineSet(const MessageTarget& timer, std::optional<SteadyTime> deadline,
                     SteadyTime now);
    void dropped(const MessageTarget& target, SteadyTime now);
    void tickHeld(SteadyTime now);
    void lineAdded()
    {
        ++lines_;
        ++events_;
    }
    // Time has come to `now`: the timers whose deadline passed have a tick waiting since.
    void settle(SteadyTime now);
    // Hands what still waits to the sink, ending now, and forgets it. The watching ends here:
    // later reports are ignored.
    void finish(SteadyTime now);

    // What waits, in the order a loop takes it: posted input, the quit request, then the due
    // ticks, earliest deadline first.
    std::vector<QueueItem> waiting() const;

private:
    struct Posted {
        const MessageTarget* target;
        QueueItem item;
    };
    struct Timer {
        const MessageTarget* target;
        SteadyTime deadline;
        std::optional<QueueItem> tick;
    };

    QueueItem newItem(QueueItem::Kind kind, std::string name, SteadyTime since, SteadyTime queued);
    void endItem(QueueItem& item, QueueItem::Ending ending, SteadyTime now);
    void count(int change, SteadyTime at);
    Timer* timerOf(const MessageTarget& target);

    StackSink& sink_;
    std::deque<Posted> input_; // in the order posted
    std::optional<QueueItem> quit_;
    std::vector<Timer> timers_; // armed ones, in the order first armed
    std::size_t itemsBegun_ = 0;
    std::size_t lines_ = 0;
    std::size_t events_ = 0; // lines, and entries queued and ended
    int waiting_ = 0;
    bool finished_ = false;
};
