// A watcher of the message loop, for tools that follow the handlers on the stack (the virtual
// run that times a headless run, the scenario runner that draws it, the recording of a real
// run). The loop reports the dispatch of every message it takes (a posted message to a control,
// or a timer's tick) and every ProcessMessages() call; on the one GUI thread these begin and end
// properly nested. A dispatch ends after its handler has returned or thrown and the exception
// has been reported. The queue reports every message posted to it, as it is posted: the input a
// backend collected, at the moment it arrives rather than when a loop takes it. The observer
// may make virtual time pass but must not dispatch or post messages itself. Observers are added
// to the loop's list (MessageLoop::observers()); with none, the loop pays a size test per event.
#pragma once

struct Message;
class MessageTarget;

class LoopObserver {
public:
    virtual ~LoopObserver() = default;

    virtual void dispatchBegin(MessageTarget& target) = 0;
    virtual void dispatchEnd(MessageTarget& target) = 0;
    virtual void pumpBegin() = 0;
    virtual void pumpEnd() = 0;
    // Most watchers follow handlers only, so input is theirs to ignore.
    virtual void posted(const Message&) {}
};
