#include "ScenarioRunner.h"

#include <unistd.h>

#include "HeadlessBackend.h"
#include "VantrelUnit.h"
#include "app/Now.h"
#include "app/TApplication.h"
#include "app/WinMain.h"
#include "loop/GuiThread.h"
#include "memory/LargeBuffer.h"

namespace {

// Room for a standstill of days on the virtual clock; pages are committed only as nesting
// touches them.
constexpr std::size_t ProgramStackSize = std::size_t{256} << 20;

// Function1 pumps once every 1,048,576 of its 67,108,864 elements while CheckBox1 is on.
constexpr int ComputationSlices = 64;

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
    // Deliberately never destroyed when the program is parked: its destructor would join.
    auto* thread = new GuiThread(ProgramStackSize, [this] { runProgram(); });
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return finished_; });
    if (!replay_.reachedEnd && !error_)
        delete thread;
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
        recordEnding();
        park();
    };
    // The window's one list box is the event log. Changes also arrive while the form is
    // still being built, before Form1 is a TForm1, so the control itself is asked.
    backend.onChanged = [this](TControl& control, Aspect aspect) {
        auto* log = dynamic_cast<TListBox*>(&control);
        if (log != nullptr && aspect == Aspect::Items && log->Items->Count() > 0)
            recorder_.lineAdded((*log->Items)[log->Items->Count() - 1], now());
    };
    LargeBuffer::AvailableMemory = [this] {
        const std::uint64_t system = LargeBuffer::SystemAvailableMemory();
        if (!scenario_.memory)
            return system;
        const std::uint64_t left =
            *scenario_.memory > replay_.bytesHeld ? *scenario_.memory - replay_.bytesHeld : 0;
        return std::min(system, LargeBuffer::Reserve + left);
    };
    LargeBuffer::OnAcquire = [this](const LargeBuffer& buffer) {
        recorder_.bufferAcquired(buffer.size());
    };
    LargeBuffer::OnRelease = [this](const LargeBuffer& buffer) {
        // The rest of the computation that its pump calls have not yet accounted for.
        if (const std::optional<std::size_t> run = recorder_.topRun()) {
            charged_.resize(replay_.bars.size());
            const SteadyTime rest = scenario_.computation - charged_[*run];
            charged_[*run] = scenario_.computation;
            advance(rest);
        }
        recorder_.bufferReleased(buffer.size());
    };
    script();
    {
        TApplication application(backend);
        application.observe(this);
        replay_.exitStatus = WinMain(nullptr, nullptr, nullptr, 1);
        recordEnding();
    }
    LargeBuffer::AvailableMemory = LargeBuffer::SystemAvailableMemory;
    LargeBuffer::OnAcquire = nullptr;
    LargeBuffer::OnRelease = nullptr;
    std::lock_guard lock(mutex_);
    finished_ = true;
    done_.notify_all();
}

void ScenarioRunner::script()
{
    // The window exists once the main loop runs: its first poll finds the controls and
    // schedules the actions, those at 0 included, in the order they are written.
    backend_->at(Milliseconds(0), [this] {
        for (const Scenario::Action& action : scenario_.actions) {
            const bool checked = action.kind == Scenario::Action::Kind::Check;
            switch (action.kind) {
            case Scenario::Action::Kind::Click:
                if (auto* button = findControl<TButton>(action.control))
                    backend_->click(action.at, button);
                else
                    missing(action, "button");
                break;
            case Scenario::Action::Kind::Check:
            case Scenario::Action::Kind::Uncheck:
                if (auto* checkBox = findControl<TCheckBox>(action.control))
                    backend_->toggle(action.at, checkBox, checked);
                else
                    missing(action, "check box");
                break;
            case Scenario::Action::Kind::CloseBox:
                backend_->closeBox(action.at, Form1);
                break;
            }
        }
    });
}

void ScenarioRunner::missing(const Scenario::Action& action, const char* kind)
{
    error_ = ScenarioError(action.line, "the window has no " + std::string(kind) +
                                            " named or captioned \"" + action.control + "\"");
    park();
}

void ScenarioRunner::advance(SteadyTime duration)
{
    VirtualClock& clock = backend_->virtualClock();
    if (clock.steadyNow() + duration > SteadyTime(scenario_.end)) {
        clock.advanceTo(scenario_.end);
        recordEnding();
        park();
    }
    clock.advance(duration);
}

void ScenarioRunner::dispatchBegin(MessageTarget& target)
{
    // Every target of the program's messages is one of its components.
    recorder_.dispatchBegin(dynamic_cast<TComponent&>(target), now());
}

void ScenarioRunner::dispatchEnd(MessageTarget&)
{
    const std::vector<HeadlessBackend::ErrorBox>& boxes = backend_->errorBoxes;
    for (; errorBoxesSeen_ < boxes.size(); ++errorBoxesSeen_)
        recorder_.errorBoxShown(boxes[errorBoxesSeen_].caption, boxes[errorBoxesSeen_].text, now());
    recorder_.dispatchEnd(now());
}

void ScenarioRunner::pumpBegin()
{
    recorder_.pumpBegin();
    const std::optional<StackRecorder::PumpingRun> run = recorder_.pumpingRun();
    if (!run)
        return;
    if (run->state == Replay::State::Waiting) {
        advance(scenario_.waitPass);
    } else if (run->state == Replay::State::Computing && run->pumpCalls > 1) {
        // The first pump call comes before the first element; each further one ends a slice.
        const SteadyTime slice = SteadyTime(scenario_.computation) / ComputationSlices;
        charged_.resize(replay_.bars.size());
        charged_[run->bar] += slice;
        advance(slice);
    }
}

void ScenarioRunner::pumpEnd()
{
    recorder_.pumpEnd();
}

void ScenarioRunner::recordEnding()
{
    const SteadyTime stop = std::min(now(), SteadyTime(scenario_.end));
    replay_.stoppedAt = stop;
    replay_.reachedEnd = now() >= SteadyTime(scenario_.end);
    replay_.wallClockAtStop = LocalTime{scenario_.start.milliseconds +
                                        std::chrono::duration_cast<Milliseconds>(stop).count()};
    recorder_.finish(stop);
    if (Application->Terminated)
        replay_.termination = Replay::Termination::Taken;
    else if (Application->queue().quitRequested())
        replay_.termination = Replay::Termination::Requested;
    replay_.heartbeat = Form1 != nullptr ? std::string(Form1->Label1->Caption) : std::string();
}

void ScenarioRunner::park()
{
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        done_.notify_all();
    }
    // Waits on nothing the runner owns, so that the runner can go while this thread stays.
    for (;;)
        ::pause();
}
