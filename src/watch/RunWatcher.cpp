#include "RunWatcher.h"

#include "components/TListBox.h"

RunWatcher::RunWatcher(Clock& clock, StackSink& sink, const RunWords& words)
    : clock_(clock), origin_(clock.steadyNow()), model_(sink, words)
{
}

RunWatcher::~RunWatcher()
{
    if (log_ != nullptr)
        log_->Items->OnAdded = std::move(logHook_);
}

void RunWatcher::followLog(TComponent& target)
{
    logSought_ = true;
    log_ = findListBox(target);
    if (log_ == nullptr)
        return;
    logHook_ = log_->Items->OnAdded;
    log_->Items->OnAdded = [this](int index) {
        if (logHook_)
            logHook_(index);
        model_.lineAdded((*log_->Items)[index], now());
    };
}

void RunWatcher::dispatchBegin(MessageTarget& target)
{
    // Every target of the program's messages is one of its components.
    auto& component = dynamic_cast<TComponent&>(target);
    if (!logSought_)
        followLog(component);
    model_.dispatchBegin(component, now());
}

void RunWatcher::dispatchEnd(MessageTarget&)
{
    model_.dispatchEnd(now());
}

void RunWatcher::errorBoxShown(const std::string& caption, const std::string& text)
{
    model_.errorBoxShown(caption, text, now());
}
