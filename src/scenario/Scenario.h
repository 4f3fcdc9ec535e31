// A scripted run of the program: when the wall clock starts, what the user does and when, how
// much virtual time the work routines take, how much memory the work buffer may use, and when
// the replay ends if the program has not ended by then. Times are offsets from the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loop/Clock.h"

struct Scenario {
    // Where in the log a recorded action was taken: after its `line`-th line and before the
    // next; `inPumpOfLine` when in the pump call during which that line was written.
    struct Anchor {
        std::size_t line;
        bool inPumpOfLine = false;
        bool operator==(const Anchor&) const = default;
    };

    // What the user does at one moment. `control` is a component name or a caption, as
    // written; the runner finds it in the window.
    struct Action {
        enum class Kind { Click, Check, Uncheck, CloseBox };
        Kind kind;
        std::string control;
        Milliseconds at;
        int line; // in the scenario file, for errors found when the window exists
        std::optional<Anchor> anchor;
    };

    static constexpr LocalTime DefaultStart{1'797'325'200'000}; // 2026-12-15 09:00:00
    static constexpr Milliseconds DefaultComputation{200};
    static constexpr Milliseconds DefaultWaitPass{1};
    static constexpr Milliseconds DefaultEnd{60'000};

    LocalTime start = DefaultStart;
    // One whole computation of Function1, spread evenly over its 64 slices; the k-th
    // computation of the run takes the k-th of `computations` when there is one.
    Milliseconds computation = DefaultComputation;
    std::vector<Milliseconds> computations;
    // One pass of a wait loop, besides the 10 ms it sleeps while CheckBox2 is on.
    Milliseconds waitPass = DefaultWaitPass;
    // Bytes the work buffers may use together; none: as much as the system can back.
    std::optional<std::uint64_t> memory;
    // Where SaveLog writes its file; empty: the current directory.
    std::string logDirectory;
    int logDirectoryLine = 0;
    Milliseconds end = DefaultEnd;
    std::vector<Action> actions; // in the order of their moments
};
