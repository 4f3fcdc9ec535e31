#include "RunWatcher.h"

#include "components/TListBox.h"

namespace {

TListBox* findListBox(const TComponent& owner)
{
    for (TComponent* component : owner.Components()) {
        if (auto* listBox = dynamic_cast<TListBox*>(component))
            return listBox;
        if (TListBox* inside = findListBox(*component))
            return inside;
    }
    return nullptr;
}

} // namespace

RunWatcher::RunWatcher(Clock& clock, StackSink& sink)
    : clock_(clock), origin_(clock.steadyNow()), model_(sink)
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
    const TComponent* root = &target;
    while (root->Owner() != nullptr)
        root = root->Owner();
    log_ = findListBox(*root);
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
