#include "StackBar.h"

const char* stateName(RunState state)
{
    switch (state) {
    case RunState::Handler:
        return "running";
    case RunState::Waiting:
        return "waiting in its loop";
    case RunState::Computing:
        return "computing";
    case RunState::Calling:
        return "calling another routine";
    case RunState::InPumpCall:
        return "inside a pump call";
    }
    return "";
}

std::string stateName(const StateSegment& segment)
{
    if (segment.state == RunState::Calling)
        return "calling " + segment.callee;
    return stateName(segment.state);
}

std::string runOf(const StackBar& bar)
{
    return bar.sender + "'s run";
}
