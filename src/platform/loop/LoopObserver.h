// A watcher of the message loop, for tools that follow the handlers on the stack (the virtual
// run that times a headless run, the scenario runner that draws it, the recording of a real
// run) and what waits in the queue (the watch on a run). The loop reports the dispatch of
// every message it takes (a posted message to a control, or a timer's tick) and every
// ProcessMessages() call; on the one GUI thread these begin and end properly nested. A
// dispatch ends after its handler has returned or thrown and the exception has been reported.
// The queue reports every change to what waits in it, as it happens: each message posted (the
// input a backend collected, at the moment it arrives rather than when a loop takes it), each
// entry taken, the quit request, each timer's next deadline, and the messages dropped with
// their target; the loop reports each pass at which it holds a due tick for want of stack.
// The observer may make virtual time pass but must not dispatch or post messages itself.
// Observers are added to the loop's list (MessageLoop::observers()); with none, the loop pays
// a size test per event.
#pragma once

#include <optional>

#include "Clock.h"

struct Message;
class MessageTarget;

class LoopObserver {
public:
    virtual ~LoopObserver() = default;

    virtual void dispatchBegin(MessageTarget& target) = 0;
    virtual void dispatchEnd(MessageTarget& target) = 0;
    virtual void pumpBegin() = 0;
    virtual void pumpEnd() = 0;

    // What waits in the queue; most watchers follow handlers only, so it is theirs to ignore.
    // A message was posted; its `made` is set.
    virtual void posted(const Message&) {}
    // A posted message, or a due tick, was taken by a loop, which dispatches it next.
    virtual void taken(const Message&) {}
    // The quit request was posted (told once until it is taken), and taken.
    virtual void quitPosted() {}
    virtual void quitTaken() {}
    // `timer`'s next deadline, as it was armed or advanced past a tick taken; none: disarmed.
    virtual void deadlineSet(const MessageTarget&, std::optional<SteadyTime>) {}
    // Every message posted to `target` was dropped: it is going away.
    virtual void dropped(const MessageTarget&) {}
    // A loop passed over a due tick because the stack is low.
    virtual void tickHeld() {}
};
