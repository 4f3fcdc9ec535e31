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

StateColour colourOf(QueueShade shade)
{
    switch (shade) {
    case QueueShade::Input:
        return {"#2e9e6b", "input waiting"};
    case QueueShade::Quit:
        return {"#c4478a", "quit request"};
    case QueueShade::Tick:
        return {"#5fb3c4", "tick due"};
    case QueueShade::Held:
        return {"#2b5f6b", "tick held"};
    }
    return {"#000000", ""};
}

QueueShade shadeOf(const QueueItem& item, SteadyTime at)
{
    switch (item.kind) {
    case QueueItem::Kind::Input:
        return QueueShade::Input;
    case QueueItem::Kind::Quit:
        return QueueShade::Quit;
    case QueueItem::Kind::Tick:
        break;
    }
    return item.heldSince && *item.heldSince <= at ? QueueShade::Held : QueueShade::Tick;
}
