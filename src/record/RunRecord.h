// What a recording of a real run holds, in the terms of a scenario (docs/scenarios.md): the
// whole second in which the program started, from which every time counts; each click, check
// box change and close-box use with the moment its input was posted; the measured lengths of
// Function1's computations and of the wait loops' passes; and when and how the run ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MedianDuration.h"
#include "loop/Clock.h"

struct RunRecord {
    struct Action {
        enum class Kind { Click, Check, Uncheck, CloseBox };
        Kind kind;
        std::string control; // the component's name; empty for the close box
        std::string caption; // as the window showed it, for the reader of the file
        SteadyTime at;       // since `start`
    };

    LocalTime start;
    std::vector<Action> actions; // in the order they were posted
    MedianDuration computations;
    MedianDuration waitPasses;
    std::optional<SteadyTime> endedAt; // since `start`
    std::string ending;                // what ended the run, for the reader
};
