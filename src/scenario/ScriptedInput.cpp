#include "ScriptedInput.h"

void ScriptedInput::poll(const Poll& poll)
{
    // One a poll: the loop polls again once it has taken it, and what the next one is due on
    // may have changed by then.
    if (next_ < entries_.size() && due(entries_[next_], poll))
        entries_[next_++].post();
}

bool ScriptedInput::due(const Entry& entry, const Poll& poll) const
{
    if (!entry.anchor)
        return poll.now >= SteadyTime(entry.at);
    const Scenario::Anchor& anchor = *entry.anchor;
    if (poll.lines != anchor.line)
        return poll.lines > anchor.line;
    if (poll.now >= SteadyTime(entry.at) || poll.lineWritingTickNext)
        return true;
    if (!poll.pumpReturns)
        return false;
    // The innermost pump call began before the line was written: the line came from a handler
    // it ran, and once it returns, its caller may write the next one.
    const bool lineWrittenInThisPump = !pumpLines_.empty() && pumpLines_.back() < anchor.line;
    return poll.lastPumpOfComputation || (anchor.inPumpOfLine && lineWrittenInThisPump);
}
