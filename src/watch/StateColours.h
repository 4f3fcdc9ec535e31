// How a picture of the stack shows a bar's states: one fill colour (#rrggbb) and one legend
// label per state, the same in the replay tool's SVG and the live call-stack window. A
// standstill's waiting run and holder are outlined in StandstillColour.
#pragma once

#include "StackBar.h"

struct StateColour {
    const char* fill;
    const char* label;
};

StateColour colourOf(RunState state);

inline constexpr const char* StandstillColour = "#d0312d";
