// The application object: owns the forms, runs the main message loop and the message pump,
// holds the termination state and reports exceptions that leave handlers.
//
// A handler runs only when a message is taken from the queue, by Run() or by a
// ProcessMessages() call inside another handler, and every dispatch is guarded: an
// exception that leaves a handler is reported and the loop goes on.
//
// Handlers that pump messages nest without bound, so the loop watches the stack of the
// thread that created it: where less than StackReserve is left, it holds timer ticks
// (reporting that once, until the loop is back at Run's level) and dispatches input only,
// one message at a time, so that clicks still work and the stack can unwind. Ticks resume
// once the stack has unwound above the reserve.
#pragma once

#include <cstddef>
#include <cstdint>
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

    // Whether less than StackReserve is left below the caller: where ticks are held.
    bool StackLow() const
    {
        return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < stackLimit_;
    }

    Backend& backend() { return backend_; }
    MessageQueue& queue() { return queue_; }
    // Reports dispatches and pump calls to `observer` (null: to nobody).
    void observe(LoopObserver* observer) { observer_ = observer; }

    // The message shown for a failure that is not an Exception.
    static constexpr const char* ExternalExceptionMessage = "External exception";
    // The report made when ticks are first held for want of stack.
    static constexpr const char* StackLowMessage =
        "Too many handlers are nested: the call stack is nearly used up. Timer events are "
        "held until the nested handlers return; clicks are still handled.";

    // Stack kept free below every dispatched tick. The deepest path that does not nest (a
    // log line, a failed save with its error box, a poll of the toolkit) takes about 80 KiB,
    // most of it in Qt; the reserve is six times that, twelve in the sanitizer build, whose
    // frames of our own code are larger.
#ifdef __SANITIZE_ADDRESS__
    static constexpr std::size_t StackReserve = std::size_t{1024} << 10;
#else
    static constexpr std::size_t StackReserve = std::size_t{512} << 10;
#endif

private:
    // Takes one message and dispatches it inside the guard; false when none was waiting, or
    // when the stack is too low to dispatch what is waiting.
    bool ProcessMessage();
    bool TickHeld();
    void AddForm(TForm* form);

    // Runs `handle`, the handling of one message for `target`, inside the guard.
    template <class Handle> void DispatchGuarded(TComponent& target, Handle handle);

    // Counts the dispatches running below the reserve while it lives.
    struct LowStackDispatch {
        TApplication& application;
        const bool low;
        LowStackDispatch(TApplication& application, bool low) : application(application), low(low)
        {
            application.lowStackDispatches_ += low ? 1 : 0;
        }
        ~LowStackDispatch() { application.lowStackDispatches_ -= low ? 1 : 0; }
    };

    Backend& backend_;
    MessageQueue queue_;
    LoopObserver* observer_ = nullptr;
    std::uintptr_t stackLimit_; // the creating thread's stack: its low end plus the reserve
    int lowStackDispatches_ = 0;
    bool stackLowReported_ = false;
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
