// One bar of the call stack over time: a handler's dispatch or a run of a work routine, from
// its beginning to its end, with the states it went through. Bars are numbered in the order
// they began; a standstill names two of them by their numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "loop/Clock.h"

enum class RunState {
    Handler,    // a handler's own code
    Waiting,    // a routine in its wait loop, with nothing dispatched on top of it
    Computing,  // a routine past its wait loop, on top of the stack
    Calling,    // a routine past its wait loop, in a call of another routine
    InPumpCall, // a routine suspended in a message pump call under the handlers it dispatched
};

struct StateSegment {
    SteadyTime begin;
    SteadyTime end; // SteadyTime::max() while the bar is in this state
    RunState state;
    std::string callee = {}; // Calling: the routine it calls, in the program's words
};

// How a state reads in a legend: "calling another routine".
const char* stateName(RunState state);
// How a bar's time in one state reads in the text summary, the trace and the call-stack
// window: "calling Function1".
std::string stateName(const StateSegment& segment);

struct StackBar {
    std::size_t number = 0; // in the order bars began, from 0
    std::string name;       // "Timer1Timer", "Button1Click", "Function1"
    std::string sender;     // a routine's run: the timer that started it
    bool routine = false;
    int depth = 0; // 1: dispatched by the main loop
    SteadyTime begin{};
    SteadyTime end{};
    std::optional<SteadyTime> started; // a routine's run: when it took its busy flag
    bool open = false;                 // still on the stack when the watching stopped
    bool failed = false;               // left by an exception
    std::vector<StateSegment> segments;
};

// How a learner names a routine's run, by the timer that started it: "Timer1's run".
std::string runOf(const StackBar& bar);

// A run waiting for the busy flag that a run suspended below it holds: it can never go on
// by itself. The lowest such pair on the stack.
struct Standstill {
    std::size_t waiting; // bar numbers
    std::size_t holder;
};

// A busy flag that a run still on the stack set, and the lowest run above that one waiting
// for it: a pair that can never go on, unless the holder is the one computing.
struct FlagHold {
    std::string flag;                  // the routine's name: "Function1"
    std::size_t holder;                // bar numbers
    std::optional<std::size_t> waiter; // none: nothing above waits for it
};
