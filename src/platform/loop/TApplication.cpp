#include "TApplication.h"

#include "ThreadStack.h"
#include "components/TControl.h"
#include "components/TForm.h"
#include "components/TTimer.h"

TApplication* Application = nullptr;

TApplication::TApplication(Backend& backend)
    : TComponent(nullptr), backend_(backend), queue_(backend.clock()),
      stackLimit_(ThreadStack::ofCallingThread().low + StackReserve)
{
    Application = this;
}

TApplication::~TApplication()
{
    // The forms' timers and controls still talk to the queue and the backend.
    DestroyComponents();
    Application = nullptr;
}

void TApplication::AddForm(TForm* form)
{
    if (MainForm == nullptr)
        MainForm.value_ = form;
}

void TApplication::Run()
{
    if (MainForm != nullptr)
        MainForm.value_->Show();
    do {
        stackLowReported_ = false; // every handler has returned: a new report may follow
        HandleMessage();
    } while (!Terminated);
}

void TApplication::HandleMessage()
{
    if (!ProcessMessage())
        backend_.waitUntil(StackLow() ? std::nullopt : queue_.nextDeadline());
}

void TApplication::ProcessMessages()
{
    if (observer_ != nullptr)
        observer_->pumpBegin();
    while (ProcessMessage()) {
    }
    if (observer_ != nullptr)
        observer_->pumpEnd();
}

template <class Handle> void TApplication::DispatchGuarded(TComponent& target, Handle handle)
{
    if (observer_ != nullptr)
        observer_->dispatchBegin(target);
    try {
        handle();
    } catch (...) {
        HandleException(&target);
    }
    if (observer_ != nullptr)
        observer_->dispatchEnd(target);
}

bool TApplication::ProcessMessage()
{
    const bool stackLow = StackLow();
    // A handler dispatched below the reserve nests further only through an error box; what
    // waits is dispatched after that box has closed.
    if (stackLow && lowStackDispatches_ > 0)
        return false;
    if (!queue_.hasPosted())
        backend_.poll();
    const std::optional<MessageQueue::Entry> entry = queue_.take(!stackLow);
    if (!entry) {
        if (stackLow && !stackLowReported_ && TickHeld()) {
            stackLowReported_ = true;
            const LowStackDispatch box(*this, true);
            backend_.showErrorBox(Title, StackLowMessage);
        }
        return false;
    }
    const LowStackDispatch dispatch(*this, stackLow);
    switch (entry->kind) {
    case MessageQueue::Entry::Kind::Quit:
        Terminated.value_ = true;
        break;
    case MessageQueue::Entry::Kind::Posted:
        DispatchGuarded(*entry->posted.target,
                        [&] { entry->posted.target->Dispatch(entry->posted); });
        break;
    case MessageQueue::Entry::Kind::Tick:
        DispatchGuarded(*entry->timer, [&] { entry->timer->Tick(); });
        break;
    }
    return true;
}

bool TApplication::TickHeld()
{
    const std::optional<SteadyTime> deadline = queue_.nextDeadline();
    return deadline && *deadline <= backend_.clock().steadyNow();
}

void TApplication::HandleException(TObject*)
{
    try {
        throw;
    } catch (const Exception& E) {
        ShowException(E);
    } catch (...) {
        ShowException(EExternalException(ExternalExceptionMessage));
    }
}

void TApplication::ShowException(const Exception& E)
{
    backend_.showErrorBox(Title, E.Message);
}
