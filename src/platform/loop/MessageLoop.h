// The message loop of the GUI thread: the one-message step, the wait for input, and the
// message pump. A handler runs only when a message is taken from the queue, by the top-level
// loop or by a processMessages() call inside another handler, and every dispatch is guarded:
// an exception that leaves a handler is handed to the host and the loop goes on. The stack
// guard decides where ticks are held.
//
// One loop exists at a time; while it lives it is current(), which is how components reach
// the queue. It is handed to its backend when created, so the backend posts to its queue.
#pragma once

#include "Backend.h"
#include "LoopObserver.h"
#include "MessageQueue.h"
#include "MessageTarget.h"
#include "StackGuard.h"
#include "observers/ObserverList.h"

class MessageLoop {
public:
    // What the loop reports to the object that runs it.
    class Host {
    public:
        // The quit request was taken from the queue.
        virtual void quitTaken() = 0;
        // `target`'s handler threw; called inside the catch block.
        virtual void handlerFailed(MessageTarget& target) = 0;
        // A due tick is held for want of stack, for the first time since the top level.
        virtual void ticksHeld() = 0;

    protected:
        ~Host() = default;
    };

    MessageLoop(Backend& backend, Host& host);
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;
    ~MessageLoop();

    // The loop that lives now.
    static MessageLoop& current() { return *current_; }

    Backend& backend() { return backend_; }
    MessageQueue& queue() { return queue_; }
    // Those told of every dispatch, pump call and posted message.
    ObserverList<LoopObserver>& observers() { return observers_; }
    bool stackLow() const { return stack_.low(); }

    // The top-level loop: handles messages until `done`, testing after each one.
    void run(const bool& done);
    // One message, or, when none is waiting, a wait until input or the next timer deadline.
    void handleMessage();
    // Dispatches every waiting message and returns when none is left; never waits.
    void processMessages();

private:
    // Takes one message and dispatches it inside the guard; false when none was waiting, or
    // when the stack is too low to dispatch what is waiting.
    bool processMessage();
    bool tickHeld();
    void dispatchGuarded(const Message& message);

    static MessageLoop* current_;

    Backend& backend_;
    Host& host_;
    ObserverList<LoopObserver> observers_; // before the queue, which tells them of its changes
    MessageQueue queue_;
    StackGuard stack_;
};
