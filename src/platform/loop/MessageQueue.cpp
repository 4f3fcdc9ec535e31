#include "MessageQueue.h"

#include <algorithm>

void MessageQueue::post(const Message& message)
{
    Message& entry = posted_.emplace_back(message);
    if (!observers_.empty()) {
        const SteadyTime now = clock_.steadyNow();
        if (!entry.made || *entry.made > now)
            entry.made = now;
        observers_.notify([&](LoopObserver& observer) { observer.posted(entry); });
    }
}

void MessageQueue::postQuit()
{
    if (quitRequested_)
        return;
    quitRequested_ = true;
    observers_.notify([](LoopObserver& observer) { observer.quitPosted(); });
}

void MessageQueue::tellDeadline(const MessageTarget* timer, std::optional<SteadyTime> deadline)
{
    observers_.notify([&](LoopObserver& observer) { observer.deadlineSet(*timer, deadline); });
}

void MessageQueue::startTimer(MessageTarget* timer, Milliseconds interval)
{
    const SteadyTime deadline = clock_.steadyNow() + interval;
    for (ArmedTimer& armed : timers_) {
        if (armed.timer == timer) {
            armed.interval = interval;
            armed.deadline = deadline;
            tellDeadline(timer, deadline);
            return;
        }
    }
    timers_.push_back({timer, interval, deadline});
    tellDeadline(timer, deadline);
}

void MessageQueue::stopTimer(MessageTarget* timer)
{
    if (std::erase_if(timers_, [timer](const ArmedTimer& armed) { return armed.timer == timer; }))
        tellDeadline(timer, std::nullopt);
}

void MessageQueue::forget(MessageTarget* target)
{
    if (std::erase_if(posted_,
                      [target](const Message& message) { return message.target == target; }))
        observers_.notify([&](LoopObserver& observer) { observer.dropped(*target); });
    stopTimer(target);
}

std::optional<MessageQueue::Entry> MessageQueue::take(bool ticks)
{
    if (!posted_.empty()) {
        Entry entry{Entry::Kind::Message, posted_.front()};
        posted_.pop_front();
        observers_.notify([&](LoopObserver& observer) { observer.taken(entry.message); });
        return entry;
    }
    if (quitRequested_) {
        quitRequested_ = false;
        observers_.notify([](LoopObserver& observer) { observer.quitTaken(); });
        return Entry{Entry::Kind::Quit, {}};
    }
    if (!ticks)
        return std::nullopt;
    const ArmedTimer* first = firstDue();
    if (first == nullptr)
        return std::nullopt;
    ArmedTimer* due = &timers_[static_cast<std::size_t>(first - timers_.data())];
    const SteadyTime now = clock_.steadyNow();
    // Keep the phase: step over the periods already missed, so neither wake-up latency nor
    // handling time shifts later deadlines.
    const auto missed = (now - due->deadline) / due->interval;
    due->deadline += (missed + 1) * due->interval;
    const Entry entry{Entry::Kind::Message, {MessageKind::Tick, due->timer}};
    observers_.notify([&](LoopObserver& observer) { observer.taken(entry.message); });
    tellDeadline(due->timer, due->deadline);
    return entry;
}

const MessageQueue::ArmedTimer* MessageQueue::firstDue() const
{
    const SteadyTime now = clock_.steadyNow();
    const ArmedTimer* due = nullptr;
    for (const ArmedTimer& armed : timers_) {
        if (armed.deadline <= now && (due == nullptr || armed.deadline < due->deadline))
            due = &armed;
    }
    return due;
}

const MessageTarget* MessageQueue::dueTimer() const
{
    const ArmedTimer* due = firstDue();
    return due != nullptr ? due->timer : nullptr;
}

std::optional<SteadyTime> MessageQueue::nextDeadline() const
{
    if (timers_.empty())
        return std::nullopt;
    return std::min_element(
               timers_.begin(), timers_.end(),
               [](const ArmedTimer& a, const ArmedTimer& b) { return a.deadline < b.deadline; })
        ->deadline;
}
