#include "MessageQueue.h"

#include <algorithm>

void MessageQueue::startTimer(MessageTarget* timer, Milliseconds interval)
{
    const SteadyTime deadline = clock_.steadyNow() + interval;
    for (ArmedTimer& armed : timers_) {
        if (armed.timer == timer) {
            armed.interval = interval;
            armed.deadline = deadline;
            return;
        }
    }
    timers_.push_back({timer, interval, deadline});
}

void MessageQueue::stopTimer(MessageTarget* timer)
{
    std::erase_if(timers_, [timer](const ArmedTimer& armed) { return armed.timer == timer; });
}

void MessageQueue::forget(MessageTarget* target)
{
    std::erase_if(posted_, [target](const Message& message) { return message.target == target; });
    stopTimer(target);
}

std::optional<MessageQueue::Entry> MessageQueue::take(bool ticks)
{
    if (!posted_.empty()) {
        Entry entry{Entry::Kind::Message, posted_.front()};
        posted_.pop_front();
        return entry;
    }
    if (quitRequested_) {
        quitRequested_ = false;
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
    return Entry{Entry::Kind::Message, {MessageKind::Tick, due->timer}};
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
