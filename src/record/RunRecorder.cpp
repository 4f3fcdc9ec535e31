#include "RunRecorder.h"

#include <algorithm>

#include "components/TControl.h"
#include "loop/Message.h"

namespace {

// The start of the whole second in which `moment` lies.
LocalTime wholeSecond(LocalTime moment)
{
    constexpr std::int64_t Second = 1000;
    const std::int64_t into = ((moment.milliseconds % Second) + Second) % Second;
    return LocalTime{moment.milliseconds - into};
}

} // namespace

RunRecorder::RunRecorder(Clock& clock) : clock_(clock)
{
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

void RunRecorder::watchBuffers()
{
    hooks_.emplace();
    hooks_->onAcquire([this, outer = hooks_->outerOnAcquire()](const LargeBuffer& buffer) {
        if (outer)
            outer(buffer);
        acquired();
    });
    hooks_->onRelease([this, outer = hooks_->outerOnRelease()](const LargeBuffer& buffer) {
        if (outer)
            outer(buffer);
        released();
    });
}

void RunRecorder::ended(const std::string& how)
{
    if (record_.endedAt)
        return;
    record_.endedAt = sinceStart();
    record_.ending = how;
}

void RunRecorder::dispatchBegin(MessageTarget&)
{
    frames_.push_back({sinceStart()});
}

void RunRecorder::dispatchEnd(MessageTarget&)
{
    const SteadyTime took = sinceStart() - frames_.back().began;
    frames_.pop_back();
    frames_.back().inHandlers += took;
}

void RunRecorder::pumpBegin()
{
    Frame& top = frames_.back();
    top.pumpBegan = sinceStart();
    top.inHandlersAtPump = top.inHandlers;
}

void RunRecorder::pumpEnd()
{
    const Frame& top = frames_.back();
    if (!top.computing)
        record_.waitPasses.add(sinceStart() - top.pumpBegan -
                               (top.inHandlers - top.inHandlersAtPump));
}

void RunRecorder::acquired()
{
    Frame& top = frames_.back();
    top.computing = true;
    top.computationBegan = sinceStart();
    top.inHandlersAtComputation = top.inHandlers;
}

void RunRecorder::released()
{
    Frame& top = frames_.back();
    top.computing = false;
    record_.computations.add(sinceStart() - top.computationBegan -
                             (top.inHandlers - top.inHandlersAtComputation));
}

void RunRecorder::posted(const Message& message)
{
    using Kind = RunRecord::Action::Kind;
    const auto* control = dynamic_cast<const TControl*>(message.target);
    if (control == nullptr)
        return;
    SteadyTime at = sinceStart();
    if (timers_ != nullptr) {
        const std::optional<SteadyTime> deadline = timers_->nextDeadline();
        if (deadline && *deadline - epoch_ < at)
            at = *deadline - epoch_;
    }
    // A tick still due now was due when the input before this one came, so that input is no
    // later than this; kept in order all the same, as a scenario's clock only moves forward.
    if (!record_.actions.empty())
        at = std::max(at, record_.actions.back().at);
    RunRecord::Action action{Kind::Click, control->Name, control->Caption.get(), at};
    switch (message.kind) {
    case MessageKind::Click:
        break;
    case MessageKind::Toggle:
        action.kind = message.checked ? Kind::Check : Kind::Uncheck;
        break;
    case MessageKind::Close:
        action = {Kind::CloseBox, {}, {}, action.at};
        break;
    case MessageKind::Bounds: // a moved window changes nothing a replay shows
    case MessageKind::Tick:
        return;
    }
    record_.actions.push_back(std::move(action));
}
