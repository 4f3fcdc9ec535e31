#include "RunRecorder.h"

#include <algorithm>
#include <utility>

#include "components/TListBox.h"

namespace {

// The start of the whole second in which `moment` lies.
LocalTime wholeSecond(LocalTime moment)
{
    constexpr std::int64_t Second = 1000;
    const std::int64_t into = ((moment.milliseconds % Second) + Second) % Second;
    return LocalTime{moment.milliseconds - into};
}

} // namespace

RunRecorder::RunRecorder(Clock& clock, std::string computingRoutine, int computationPumpCalls)
    : clock_(clock), computationPumpCalls_(computationPumpCalls)
{
    record_.computingRoutine = std::move(computingRoutine);
    // A scenario's start is a whole second, so times count from the second the run began in:
    // a replay's stamps then turn to the next second where the real ones did.
    const SteadyTime now = clock_.steadyNow();
    const LocalTime wall = clock_.localNow();
    record_.start = wholeSecond(wall);
    epoch_ = now - Milliseconds(wall.milliseconds - record_.start.milliseconds);
}

SteadyTime RunRecorder::sinceStart() const
{
    return clock_.steadyNow() - epoch_;
}

RunRecord RunRecorder::record() const
{
    RunRecord record = record_;
    const auto& frames = frames_.all();
    for (std::size_t level = 0; level < frames.size(); ++level) {
        const auto& frame = frames[level];
        // Suspended in its n-th pump call, a computation has done n - 1 of its even slices: a
        // replay that gives it the length of all of them at that pace makes that call when this
        // run did, and takes there what this run took.
        const int slicesDone = frame.computationPumpCalls - 1;
        if (!frame.computing || !frame.pumping || slicesDone < 1)
            continue;
        const SteadyTime until = level + 1 < frames.size() ? frames[level + 1].began : sinceStart();
        const SteadyTime computed =
            until - frame.computationBegan - (frame.inHandlers - frame.inHandlersAtComputation);
        record.computationLengths[frame.computation].length =
            computed * computationPumpCalls_ / slicesDone;
    }
    return record;
}

void RunRecorder::ended(const std::string& how)
{
    if (record_.endedAt)
        return;
    record_.endedAt = sinceStart();
    record_.ending = how;
}

std::optional<std::size_t> RunRecorder::logLines() const
{
    if (log_ == nullptr)
        return std::nullopt;
    return static_cast<std::size_t>(log_->Items->Count());
}

void RunRecorder::seekLog(const MessageTarget& target)
{
    if (logSought_)
        return;
    logSought_ = true;
    if (const auto* component = dynamic_cast<const TComponent*>(&target))
        log_ = findListBox(*component);
}

void RunRecorder::dispatchBegin(MessageTarget& target)
{
    seekLog(target);
    // A handler runs inside another that is not in a pump call: a modal box's own loop (an
    // error box's), which a replay's box, closed at once, does not run.
    auto& top = frames_.top();
    if (frames_.dispatches() > 0 && !top.pumping && !top.inModalLoop) {
        top.inModalLoop = true;
        record_.notes.push_back(
            {sinceStart(), "from here a modal box's own message loop ran handlers (an error box "
                           "open in the run); a replay closes the box at once and runs none "
                           "there, so its log may differ from this point"});
    }
    frames_.dispatchBegin({sinceStart()});
}

void RunRecorder::dispatchEnd(MessageTarget&)
{
    const SteadyTime took = sinceStart() - frames_.top().began;
    frames_.dispatchEnd();
    frames_.top().inHandlers += took;
}

void RunRecorder::pumpBegin()
{
    frames_.pumpBegin();
    auto& top = frames_.top();
    top.pumpBegan = sinceStart();
    top.inHandlersAtPump = top.inHandlers;
    top.linesAtPump = logLines().value_or(0);
}

void RunRecorder::pumpEnd()
{
    const auto& top = frames_.top();
    if (frames_.pumpEnd() == RunFrames<Measure>::PumpCall::WaitPass)
        record_.waitPasses.add(sinceStart() - top.pumpBegan -
                               (top.inHandlers - top.inHandlersAtPump));
}

void RunRecorder::acquired(const LargeBuffer&)
{
    frames_.computationBegin();
    auto& top = frames_.top();
    top.computation = record_.computationLengths.size();
    top.computationBegan = sinceStart();
    top.inHandlersAtComputation = top.inHandlers;
    record_.computationLengths.emplace_back();
}

void RunRecorder::released(const LargeBuffer&)
{
    frames_.computationEnd();
    const auto& top = frames_.top();
    const SteadyTime length =
        sinceStart() - top.computationBegan - (top.inHandlers - top.inHandlersAtComputation);
    record_.computationLengths[top.computation] = {length, true};
    record_.computations.add(length);
}

void RunRecorder::taken(const Message& input)
{
    using Kind = RunRecord::Action::Kind;
    seekLog(*input.target);
    const auto* control = dynamic_cast<const TControl*>(input.target);
    if (control == nullptr)
        return;
    const std::optional<std::size_t> lines = logLines();
    // The handler on top is the one whose pump call, if any, took the input.
    const auto& top = frames_.top();
    RunRecord::Action action{
        Kind::Click,  control->Name, control->Caption.get(),
        sinceStart(), lines,         lines && top.pumping && top.linesAtPump < *lines};
    switch (input.kind) {
    case MessageKind::Click:
        break;
    case MessageKind::Toggle:
        action.kind = input.checked ? Kind::Check : Kind::Uncheck;
        break;
    case MessageKind::Close:
        action.kind = Kind::CloseBox;
        action.control.clear();
        action.caption.clear();
        break;
    case MessageKind::Bounds: // a moved window changes nothing a replay shows
    case MessageKind::Tick:
        return;
    }
    record_.actions.push_back(std::move(action));
}
