#include "MessageLoop.h"

MessageLoop* MessageLoop::current_ = nullptr;

MessageLoop::MessageLoop(Backend& backend, Host& host)
    : backend_(backend), host_(host), queue_(backend.clock(), observers_)
{
    backend_.loop_ = this;
    current_ = this;
}

MessageLoop::~MessageLoop()
{
    current_ = nullptr;
    backend_.loop_ = nullptr;
}

void MessageLoop::run(const bool& done)
{
    do {
        stack_.atTopLevel(); // every handler has returned: a new report may follow
        handleMessage();
    } while (!done);
}

void MessageLoop::handleMessage()
{
    if (!processMessage())
        backend_.waitUntil(stack_.low() ? std::nullopt : queue_.nextDeadline());
}

void MessageLoop::processMessages()
{
    observers_.notify([](LoopObserver& observer) { observer.pumpBegin(); });
    while (processMessage()) {
    }
    observers_.notify([](LoopObserver& observer) { observer.pumpEnd(); });
}

void MessageLoop::dispatchGuarded(const Message& message)
{
    MessageTarget& target = *message.target;
    observers_.notify([&](LoopObserver& observer) { observer.dispatchBegin(target); });
    try {
        target.dispatch(message);
    } catch (...) {
        host_.handlerFailed(target);
    }
    observers_.notify([&](LoopObserver& observer) { observer.dispatchEnd(target); });
}

bool MessageLoop::processMessage()
{
    const bool stackLow = stack_.low();
    if (stackLow && stack_.lowDispatchRunning())
        return false;
    if (!queue_.hasPosted())
        backend_.poll();
    const std::optional<MessageQueue::Entry> entry = queue_.take(!stackLow);
    if (!entry) {
        if (stackLow && tickHeld()) {
            observers_.notify([](LoopObserver& observer) { observer.tickHeld(); });
            if (stack_.firstHoldSinceTop()) {
                stack_.holdReported();
                const StackGuard::Dispatch box(stack_, true);
                host_.ticksHeld();
            }
        }
        return false;
    }
    const StackGuard::Dispatch dispatch(stack_, stackLow);
    if (entry->kind == MessageQueue::Entry::Kind::Quit)
        host_.quitTaken();
    else
        dispatchGuarded(entry->message);
    return true;
}

bool MessageLoop::tickHeld()
{
    const std::optional<SteadyTime> deadline = queue_.nextDeadline();
    return deadline && *deadline <= backend_.clock().steadyNow();
}
