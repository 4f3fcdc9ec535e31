// How a picture of the stack shows a bar's states, and its queue lane what waits: one fill
// colour (#rrggbb) and one legend label each, the same in the replay tool's SVG and the live
// call-stack window. A standstill's waiting run and holder are outlined in StandstillColour.
#pragma once

#include "QueueItem.h"
#include "StackBar.h"

struct StateColour {
    const char* fill;
    const char* label;
};

StateColour colourOf(RunState state);

// What a queue item is while it waits: input, the quit request, a tick that is due, or one the
// stack guard holds.
enum class QueueShade { Input, Quit, Tick, Held };
StateColour colourOf(QueueShade shade);
// The item's shade at `at`: a tick is held from the first pass that held it.
QueueShade shadeOf(const QueueItem& item, SteadyTime at);

inline constexpr const char* StandstillColour = "#d0312d";
