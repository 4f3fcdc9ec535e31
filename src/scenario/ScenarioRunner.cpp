#include "ScenarioRunner.h"

#include <unistd.h>

#include "app/Now.h"
#include "app/TApplication.h"
#include "app/WinMain.h"
#include "backend_headless/HeadlessBackend.h"
#include "backend_headless/VirtualRun.h"
#include "loop/GuiThread.h"
#include "loop/MessageLoop.h"
#include "memory/LargeBuffer.h"
#include "program/VantrelUnit.h"
#include "program/VantrelWords.h"

namespace {

#ifndef __EMSCRIPTEN__
// Room for a standstill of days on the virtual clock; pages are committed only as nesting
// touches them.
constexpr std::size_t ProgramStackSize = std::size_t{256} << 20;
#endif

// The control named `name`, or captioned so, of class T.
template <class T> T* findControl(const std::string& name)
{
    for (TComponent* component : Form1->Components()) {
        auto* control = dynamic_cast<T*>(component);
        if (control != nullptr && (control->Name == name || control->Caption.get() == name))
            return control;
    }
    return nullptr;
}

} // namespace

SteadyTime ScenarioRunner::now() const
{
    return backend_->virtualClock().steadyNow();
}

Replay ScenarioRunner::run()
{
#ifdef __EMSCRIPTEN__
    runProgram();
#else
    // Deliberately never destroyed when the program is parked: its destructor would join.
    auto* thread =
        new GuiThread(ProgramStackSize, GuiThread::Ending::WithBody, [this] { runProgram(); });
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return finished_; });
    if (!replay_.reachedEnd && !error_)
        delete thread;
#endif
    if (error_)
        throw *error_;
    return replay_;
}

void ScenarioRunner::runProgram()
{
    HeadlessBackend backend(scenario_.start);
    backend_ = &backend;
    backend.limit = scenario_.end;
    backend.onLimit = [this] {
        recordEnding(true);
        park();
    };
    script();
    {
        TApplication application(backend);
        // Told of each pump call before the virtual run lets time pass for it.
        RunWatcher watcher(backend, collector_, vantrelWords());
        watcher_ = &watcher;
        MessageLoop::current().observers().add(*this);
        backend.observers().add(*this);
        VirtualRun run(backend, vantrelWords().computationPumpCalls);
        run_ = &run;
        run.computation = scenario_.computation;
        run.computations = scenario_.computations;
        run.waitPass = scenario_.waitPass;
        run.memory = scenario_.memory;
        replay_.exitStatus = WinMain(nullptr, nullptr, nullptr, 1);
        recordEnding(false);
        backend.observers().remove(*this);
        MessageLoop::current().observers().remove(*this);
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    done_.notify_all();
}

void ScenarioRunner::script()
{
    // The loop stops waiting at each action's moment, to poll.
    for (const Scenario::Action& action : scenario_.actions)
        backend_->at(action.at, [] {});
}

ScriptedInput ScenarioRunner::resolvedInput()
{
    std::vector<ScriptedInput::Entry> entries;
    for (const Scenario::Action& action : scenario_.actions) {
        ScriptedInput::Entry entry{action.at, action.anchor, {}};
        const bool checked = action.kind == Scenario::Action::Kind::Check;
        // Made at its moment in the script, however much later the loop collects it.
        const auto post = [made = SteadyTime(action.at)](Message message) {
            message.made = made;
            MessageLoop::current().queue().post(message);
        };
        switch (action.kind) {
        case Scenario::Action::Kind::Click:
            if (auto* button = findControl<TButton>(action.control))
                entry.post = [post, button] { post({MessageKind::Click, button}); };
            else
                missing(action, "button");
            break;
        case Scenario::Action::Kind::Check:
        case Scenario::Action::Kind::Uncheck:
            if (auto* checkBox = findControl<TCheckBox>(action.control))
                entry.post = [post, checkBox, checked] {
                    post({MessageKind::Toggle, checkBox, checked});
                };
            else
                missing(action, "check box");
            break;
        case Scenario::Action::Kind::CloseBox:
            entry.post = [post] { post({MessageKind::Close, Form1}); };
            break;
        }
        entries.push_back(std::move(entry));
    }
    return ScriptedInput(std::move(entries));
}

std::size_t ScenarioRunner::logLines() const
{
    return Form1 != nullptr ? static_cast<std::size_t>(Form1->ListBox1->Items->Count()) : 0;
}

void ScenarioRunner::pollInput()
{
    // The window exists once the main loop polls.
    if (!input_)
        input_.emplace(resolvedInput());
    MessageLoop& loop = MessageLoop::current();
    const MessageTarget* due = loop.stackLow() ? nullptr : loop.queue().dueTimer();
    const auto* timer = dynamic_cast<const TComponent*>(due);
    input_->poll(
        {now(), logLines(), timer != nullptr && timer->Name != vantrelWords().heartbeatTimer,
         due == nullptr && !loop.queue().quitRequested(), run_->inLastPumpOfComputation()});
}

void ScenarioRunner::missing(const Scenario::Action& action, const char* kind)
{
    error_ = ScenarioError(action.line, "the window has no " + std::string(kind) +
                                            " named or captioned \"" + action.control + "\"");
    park();
}

void ScenarioRunner::pumpBegin()
{
    if (input_)
        input_->pumpBegin(logLines());
}

void ScenarioRunner::pumpEnd()
{
    if (input_)
        input_->pumpEnd();
}

void ScenarioRunner::recordEnding(bool reachedEnd)
{
    const SteadyTime stop = std::min(now(), SteadyTime(scenario_.end));
    replay_.stoppedAt = stop;
    // A program that ends at the very moment of the end time has ended: only the limit stops a
    // running one.
    replay_.reachedEnd = reachedEnd;
    replay_.wallClockAtStop = LocalTime{scenario_.start.milliseconds +
                                        std::chrono::duration_cast<Milliseconds>(stop).count()};
    const StackModel& model = watcher_->model();
    replay_.stack = model.stack();
    replay_.standstill = model.standstill();
    for (const RunWords::Routine& routine : vantrelWords().routines)
        replay_.flags.push_back({routine.name, routine.flag, model.busy(routine.name)});
    replay_.pumpCalls = model.pumpCalls();
    watcher_->finish(stop);
    replay_.buffersHeld = LargeBuffer::liveBuffers();
    replay_.bytesHeld = LargeBuffer::liveBytes();
    if (Application->Terminated)
        replay_.termination = Replay::Termination::Taken;
    else if (Application->queue().quitRequested())
        replay_.termination = Replay::Termination::Requested;
    replay_.heartbeat = Form1 != nullptr ? std::string(Form1->Label1->Caption) : std::string();
}

void ScenarioRunner::park()
{
#ifdef __EMSCRIPTEN__
    // Before the loop has dispatched anything, the error can still unwind to the caller.
    if (error_)
        throw *error_;
    parkedHere(replay_);
    __builtin_unreachable(); // it ends the process
#else
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        done_.notify_all();
    }
    // Waits on nothing the runner owns, so that the runner can go while this thread stays.
    for (;;)
        ::pause();
#endif
}
