// What a replay of a scenario saw: the event log with the moment and the call stack depth of
// every line, one bar per handler and per run of a work routine with the states it went
// through, the error boxes shown, and how the replay ended. Times are virtual, from the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loop/Clock.h"

struct Replay {
    enum class State {
        Handler,    // a handler's own code
        Waiting,    // a routine in its wait loop, with nothing dispatched on top of it
        Computing,  // a routine past its wait loop, on top of the stack
        Calling,    // Function2 past its wait loop, in one of its calls of Function1
        InPumpCall, // a routine suspended in a message pump call under the handlers it dispatched
    };
    struct Segment {
        SteadyTime begin;
        SteadyTime end;
        State state;
    };
    struct Bar {
        std::string name;   // "Timer1Timer", "Button1Click", "Function1"
        std::string sender; // a routine's run: the timer that started it
        bool routine = false;
        int depth = 0; // 1: dispatched by the main loop
        SteadyTime begin{};
        SteadyTime end{};
        std::optional<SteadyTime> started; // a routine's run: when it took its busy flag
        bool open = false;                 // still on the stack when the replay stopped
        bool failed = false;               // left by an exception
        std::vector<Segment> segments;
    };
    struct Line {
        SteadyTime at;
        std::string item; // as the list holds it, stamp included
        int depth;        // handlers and runs on the stack, the writer included
    };
    struct ErrorBox {
        SteadyTime at;
        std::string caption;
        std::string text;
        int depth;
        std::size_t linesBefore; // log lines written before it was shown
    };
    enum class Termination { None, Requested, Taken };
    // A run waiting for the busy flag that a run suspended below it holds: it can never go on
    // by itself. The lowest such pair on the stack at the end of the replay.
    struct Standstill {
        std::size_t waiting; // bars
        std::size_t holder;
    };

    std::vector<Bar> bars; // in the order they began
    std::vector<Line> lines;
    std::vector<ErrorBox> errorBoxes;

    // The end of the replay.
    SteadyTime stoppedAt{};
    LocalTime wallClockAtStop{};
    bool reachedEnd = false;        // stopped at the scenario's end, the program still running
    int exitStatus = 0;             // WinMain's result, when the program ended
    std::vector<std::size_t> stack; // open bars, outermost first
    bool function1Busy = false;
    bool function2Busy = false;
    int buffersHeld = 0;
    std::uint64_t bytesHeld = 0;
    Termination termination = Termination::None;
    std::string heartbeat;   // Label1's caption
    long long pumpCalls = 0; // ProcessMessages() calls made by the routines
    std::optional<Standstill> standstill;
};

// How a state reads in the text summary and the trace.
const char* StateName(Replay::State state);
