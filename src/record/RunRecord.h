// What a recording of a real run holds, in the terms of a scenario (docs/scenarios.md): the
// whole second in which the program started, from which every time counts; each click, check
// box change and close-box use with the moment the loop took it and its place in the log; the
// measured length of each computation (of the routine that fills a work buffer, whose name the
// program states) and the median of those and of the wait
// loops' passes; what a replay cannot do as the run did; and when and how the run ended.
#pragma once

#include <cstddef>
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
        SteadyTime at;       // since `start`, when the loop took it
        // The lines in the log when the loop took it; none when the window has no log.
        std::optional<std::size_t> afterLine;
        // Whether it was taken in the pump call during which the last of those lines was
        // written (by a handler that pump call ran, which has returned).
        bool inPumpOfLine = false;
    };

    // Something that a replay cannot do as the run did, from `at` on, for the reader.
    struct Note {
        SteadyTime at; // since `start`
        std::string text;
    };

    LocalTime start;
    std::string computingRoutine; // for the reader: "Function1"
    std::vector<Action> actions;  // in the order they were taken
    std::vector<Note> notes;      // in the order they came
    // A computation's length: measured, once it has ended; for one that had not ended when the
    // record was taken, the length that the pace of its pump calls so far gives it, where the
    // record was taken in one of them after the first.
    struct ComputationLength {
        std::optional<SteadyTime> length;
        bool ended = false;
    };
    std::vector<ComputationLength> computationLengths; // in the order they began
    MedianDuration computations;
    MedianDuration waitPasses;
    std::optional<SteadyTime> endedAt; // since `start`
    std::string ending;                // what ended the run, for the reader
};
