// The application object: owns the forms, runs the main message loop and the message pump,
// holds the termination state and reports exceptions that leave handlers.
//
// A handler runs only when a message is taken from the queue, by Run() or by a
// ProcessMessages() call inside another handler, and every dispatch is guarded: an
// exception that leaves a handler is reported and the loop goes on. Where the stack runs
// low, timer ticks are held and that is reported once (see loop/StackGuard.h).
//
// The global Application is the program's contract; the layers below reach the loop through
// MessageLoop::current() instead.
#pragma once

#include <new>

#include "components/Property.h"
#include "components/TComponent.h"
#include "loop/MessageLoop.h"
#include "text/Exceptions.h"

class TForm;

class TApplication : public TComponent, private MessageLoop::Host {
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
    void HandleMessage() { loop_.handleMessage(); }
    // Dispatches every waiting message and returns when none is left; never waits. The quit
    // request only sets Terminated; dispatching goes on.
    void ProcessMessages() { loop_.processMessages(); }
    // Posts the termination request and returns; nothing ends here.
    void Terminate() { loop_.queue().postQuit(); }

    // Reports the exception being handled: an Exception as it is, anything else as an
    // EExternalException. Call it only from inside a catch block.
    void HandleException(TObject* Sender);
    void ShowException(const Exception& E);

    Backend& backend() { return loop_.backend(); }
    MessageQueue& queue() { return loop_.queue(); }
    // Whether ticks are held below the caller for want of stack.
    bool stackLow() const { return loop_.stackLow(); }

    // The message shown for a failure that is not an Exception.
    static constexpr const char* ExternalExceptionMessage = "External exception";
    // The report made when ticks are first held for want of stack.
    static constexpr const char* StackLowMessage =
        "Too many handlers are nested: the call stack is nearly used up. Timer events are "
        "held until the nested handlers return; clicks are still handled.";

private:
    void addForm(TForm* form);

    void quitTaken() override { Terminated.value_ = true; }
    void handlerFailed(MessageTarget& target) override;
    void ticksHeld() override;

    MessageLoop loop_;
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
    addForm(reference);
}
