#include "Replay.h"

const char* StateName(Replay::State state)
{
    switch (state) {
    case Replay::State::Handler:
        return "running";
    case Replay::State::Waiting:
        return "waiting in its loop";
    case Replay::State::Computing:
        return "computing";
    case Replay::State::Calling:
        return "calling Function1";
    case Replay::State::InPumpCall:
        return "inside a pump call";
    }
    return "";
}
