#include "QueueModel.h"

#include <algorithm>

#include "components/TButton.h"
#include "loop/Message.h"

namespace {

// Whether a posted message is the program's input: a window moved or resized is not.
bool isInput(MessageKind kind)
{
    return kind == MessageKind::Click || kind == MessageKind::Toggle || kind == MessageKind::Close;
}

// The program's name for what a posted message asks; none for what is not its input.
std::optional<std::string> inputName(const Message& message)
{
    const auto* component = dynamic_cast<const TComponent*>(message.target);
    const std::string name = component != nullptr ? component->Name : std::string();
    switch (message.kind) {
    case MessageKind::Click:
        if (const auto* button = dynamic_cast<const TButton*>(component))
            return button->Caption.get() + " click";
        return name + " click";
    case MessageKind::Toggle:
        return name + (message.checked ? " checked" : " unchecked");
    case MessageKind::Close:
        return "close box";
    case MessageKind::Bounds:
    case MessageKind::Tick:
        break;
    }
    return std::nullopt;
}

std::string tickName(const MessageTarget& timer)
{
    const auto* component = dynamic_cast<const TComponent*>(&timer);
    return (component != nullptr ? component->Name : std::string("a timer")) + " tick";
}

} // namespace

QueueItem QueueModel::newItem(QueueItem::Kind kind, std::string name, SteadyTime since,
                              SteadyTime queued)
{
    QueueItem item;
    item.number = itemsBegun_++;
    item.kind = kind;
    item.name = std::move(name);
    item.since = std::min(since, queued);
    item.queued = queued;
    item.linesBeforeQueued = lines_;
    item.queuedEvent = events_++;
    count(1, queued);
    return item;
}

void QueueModel::endItem(QueueItem& item, QueueItem::Ending ending, SteadyTime now)
{
    item.end = now;
    item.ending = ending;
    item.linesBeforeEnd = lines_;
    if (ending != QueueItem::Ending::Waiting)
        item.endEvent = events_++;
    sink_.queueItemEnded(item);
    if (ending != QueueItem::Ending::Waiting)
        count(-1, now);
}

void QueueModel::count(int change, SteadyTime at)
{
    waiting_ += change;
    sink_.queueLengthChanged({at, waiting_});
}

QueueModel::Timer* QueueModel::timerOf(const MessageTarget& target)
{
    const auto found = std::find_if(timers_.begin(), timers_.end(),
                                    [&](const Timer& timer) { return timer.target == &target; });
    return found == timers_.end() ? nullptr : &*found;
}

void QueueModel::settle(SteadyTime now)
{
    if (finished_)
        return;
    // Earliest deadline first, so that the lengths told follow the clock.
    for (;;) {
        Timer* next = nullptr;
        for (Timer& timer : timers_) {
            if (!timer.tick && timer.deadline <= now &&
                (next == nullptr || timer.deadline < next->deadline))
                next = &timer;
        }
        if (next == nullptr)
            return;
        next->tick =
            newItem(QueueItem::Kind::Tick, tickName(*next->target), next->deadline, next->deadline);
    }
}

void QueueModel::posted(const Message& message, SteadyTime made, SteadyTime now)
{
    settle(now);
    if (finished_)
        return;
    if (std::optional<std::string> name = inputName(message))
        input_.push_back(
            {message.target, newItem(QueueItem::Kind::Input, std::move(*name), made, now)});
}

void QueueModel::taken(const Message& message, SteadyTime now)
{
    settle(now);
    if (finished_)
        return;
    if (message.kind == MessageKind::Tick) {
        Timer* timer = timerOf(*message.target);
        if (timer != nullptr && timer->tick) {
            endItem(*timer->tick, QueueItem::Ending::Taken, now);
            timer->tick.reset();
            // Its next deadline comes next; until then no tick of it is due.
            timer->deadline = SteadyTime::max();
        }
        return;
    }
    // Input posted before the watching began was never learned of.
    if (!isInput(message.kind) || input_.empty() || input_.front().target != message.target)
        return;
    endItem(input_.front().item, QueueItem::Ending::Taken, now);
    input_.pop_front();
}

void QueueModel::quitPosted(SteadyTime now)
{
    settle(now);
    if (finished_ || quit_)
        return;
    quit_ = newItem(QueueItem::Kind::Quit, "quit request", now, now);
}

void QueueModel::quitTaken(SteadyTime now)
{
    settle(now);
    if (finished_ || !quit_)
        return;
    endItem(*quit_, QueueItem::Ending::Taken, now);
    quit_.reset();
}

void QueueModel::deadlineSet(const MessageTarget& target, std::optional<SteadyTime> deadline,
                             SteadyTime now)
{
    settle(now);
    if (finished_)
        return;
    Timer* timer = timerOf(target);
    // Arming afresh or disarming drops a tick that was due.
    if (timer != nullptr && timer->tick) {
        endItem(*timer->tick, QueueItem::Ending::Dropped, now);
        timer->tick.reset();
    }
    if (!deadline) {
        std::erase_if(timers_, [&](const Timer& armed) { return armed.target == &target; });
        return;
    }
    if (timer != nullptr)
        timer->deadline = *deadline;
    else
        timers_.push_back({&target, *deadline, std::nullopt});
    settle(now);
}

void QueueModel::dropped(const MessageTarget& target, SteadyTime now)
{
    settle(now);
    if (finished_)
        return;
    std::erase_if(input_, [&](Posted& posted) {
        if (posted.target != &target)
            return false;
        endItem(posted.item, QueueItem::Ending::Dropped, now);
        return true;
    });
}

void QueueModel::tickHeld(SteadyTime now)
{
    settle(now);
    if (finished_)
        return;
    for (Timer& timer : timers_) {
        if (timer.tick && !timer.tick->heldSince)
            timer.tick->heldSince = now;
    }
}

void QueueModel::finish(SteadyTime now)
{
    if (finished_)
        return;
    settle(now);
    finished_ = true;
    for (Posted& posted : input_)
        endItem(posted.item, QueueItem::Ending::Waiting, now);
    if (quit_)
        endItem(*quit_, QueueItem::Ending::Waiting, now);
    for (Timer& timer : timers_) {
        if (timer.tick)
            endItem(*timer.tick, QueueItem::Ending::Waiting, now);
    }
    input_.clear();
    quit_.reset();
    timers_.clear();
}

std::vector<QueueItem> QueueModel::waiting() const
{
    std::vector<QueueItem> items;
    for (const Posted& posted : input_)
        items.push_back(posted.item);
    if (quit_)
        items.push_back(*quit_);
    for (const Timer& timer : timers_) {
        if (timer.tick)
            items.push_back(*timer.tick);
    }
    std::sort(items.begin(), items.end(), takenBefore);
    return items;
}
