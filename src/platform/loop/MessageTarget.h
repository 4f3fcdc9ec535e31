// What a message is addressed to: a control for posted input, a timer for its ticks. The loop
// knows its receivers only through this, so it stays below the components it dispatches to.
#pragma once

struct Message;

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // Handles a message a loop has taken from the queue for this target.
    virtual void dispatch(const Message& message) = 0;
};
