// The application object: owns the forms, runs the main message loop and the message pump,
// holds the termination state and reports exceptions that leave handlers.
//
// A handler runs only when a message is taken from the queue, by Run() or by a
// ProcessMessages() call inside another handler, and every dispatch is guarded: an
// exception that leaves a handler is reported and the loop goes on.
#pragma once

#include <new>

#include "Backend.h"
#include "LoopObserver.h"
#include "MessageQueue.h"
#include "components/Property.h"
#include "components/TComponent.h"
#include "text/Exceptions.h"

class TForm;

class TApplication : public TComponent {
public:
    explicit TApplication(Backend& backend);
    ~TApplication() override;

    // Would run a registered start-up hook; there is none.
    void Initialize() {}

    AnsiString Title;
    ReadOnly<TApplication, TForm*> MainForm{nullptr};
    ReadOnly<TApplication, bool> Terminated{false};

    // Stores the new form's address in `reference` before its constructor runs and sets it
    // back to null if the constructor throws. The first form created becomes MainForm.
    template <class TFormClass> void CreateForm(TFormClass*& reference);

    // Shows the main form and handles messages until Terminated, testing after each one.
    void Run();
    // One message, or, when none is waiting, a wait until input or the next timer deadline.
    void HandleMessage();
    // Dispatches every waiting message and returns when none is left; never waits. The quit
    // request only sets Terminated; dispatching goes on.
    void ProcessMessages();
    // Posts the termination request and returns; nothing ends here.
    void Terminate() { queue_.postQuit(); }

    // Reports the exception being handled: an Exception as it is, anything else as an
    // EExternalException. Call it only from inside a catch block.
    void HandleException(TObject* Sender);
    void ShowException(const Exception& E);

    Backend& backend() { return backend_; }
    MessageQueue& queue() { return queue_; }
    // Reports dispatches and pump calls to `observer` (null: to nobody).
    void observe(LoopObserver* observer) { observer_ = observer; }

    // The message shown for a failure that is not an Exception.
    static constexpr const char* ExternalExceptionMessage = "External exception";

private:
    // Takes one message and dispatches it inside the guard; false when none was waiting.
    bool ProcessMessage();
    void AddForm(TForm* form);

    // Runs `handle`, the handling of one message for `target`, inside the guard.
    template <class Handle> void DispatchGuarded(TComponent& target, Handle handle);

    Backend& backend_;
    MessageQueue queue_;
    LoopObserver* observer_ = nullptr;
};

extern TApplication* Application;

template <class TFormClass> void TApplication::CreateForm(TFormClass*& reference)
{
    void* storage = ::operator new(sizeof(TFormClass));
    reference = static_cast<TFormClass*>(storage);
    try {
        new (storage) TFormClass(this);
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    AddForm(reference);
}
