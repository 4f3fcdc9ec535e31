#include "RunWatcher.h"

#include "components/TListBox.h"
#include "loop/Message.h"
#include "loop/MessageLoop.h"

RunWatcher::RunWatcher(Backend& backend, StackSink& sink, const RunWords& words)
    : backend_(backend), clock_(backend.clock()), origin_(clock_.steadyNow()), model_(sink, words),
      queue_(sink)
{
    backend_.observers().add(*this);
    MessageLoop::current().observers().add(*this);
}

RunWatcher::~RunWatcher()
{
    if (log_ != nullptr)
        log_->Items->observers().remove(*this);
    MessageLoop::current().observers().remove(*this);
    backend_.observers().remove(*this);
}

void RunWatcher::dispatchBegin(MessageTarget& target)
{
    // Every target of the program's messages is one of its components.
    auto& component = dynamic_cast<TComponent&>(target);
    if (!logSought_) {
        logSought_ = true;
        log_ = findListBox(component);
        if (log_ != nullptr)
            log_->Items->observers().add(*this);
    }
    model_.dispatchBegin(component, now());
}

void RunWatcher::dispatchEnd(MessageTarget&)
{
    model_.dispatchEnd(now());
}

void RunWatcher::posted(const Message& message)
{
    const SteadyTime at = now();
    queue_.posted(message, message.made ? *message.made - origin_ : at, at);
}

void RunWatcher::deadlineSet(const MessageTarget& timer, std::optional<SteadyTime> deadline)
{
    queue_.deadlineSet(timer, deadline ? std::optional(*deadline - origin_) : std::nullopt, now());
}

void RunWatcher::errorBoxShown(const AnsiString& caption, const AnsiString& text)
{
    model_.errorBoxShown(caption, text, now());
}

void RunWatcher::added(int index)
{
    model_.lineAdded((*log_->Items)[index], now());
    queue_.lineAdded();
}
