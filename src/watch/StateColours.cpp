#include "StateColours.h"

StateColour colourOf(RunState state)
{
    switch (state) {
    case RunState::Handler:
        return {"#9aa5b1", "handler"};
    case RunState::Waiting:
        return {"#f2a516", "waiting in its loop"};
    case RunState::Computing:
        return {"#2f6fbd", "computing"};
    case RunState::Calling:
        return {"#7fa7d9", stateName(RunState::Calling)};
    case RunState::InPumpCall:
        return {"#b9a3de", "inside a pump call"};
    }
    return {"#000000", ""};
}
