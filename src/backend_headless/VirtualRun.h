// Virtual time for a whole run of the program on the headless backend, by one rule for the
// tests and the scenario tool alike. A message pump call made by a run waiting in its loop is
// one wait pass. A computation takes its length in all, the k-th of the run the k-th of
// `computations` or, past their end, `computation`: its first pump call comes before
// its first element and takes nothing, each further one ends one of its 64 slices and takes
// 1/64 of it, and what its pump calls have not taken passes when its work buffer is released
// (all of it when CheckBox1 is off and it never pumps). Also bounds the memory that the work
// buffers may use together, each buffer counted once whether touched or not: its probe gives
// the bound less the touched pages, as the system gives what it can back, and LargeBuffer sets
// the untouched pages of the live buffers against that itself.
//
// A pump call comes from the handler on top of the stack, so it is told apart by frames: one
// per dispatch, plus one beneath them all for handlers a test calls directly. The top frame
// computes from its buffer's acquisition to its release; its pump calls outside a computation
// are wait passes.
//
// Made after the application object, it observes the current loop and takes over LargeBuffer's
// hooks until it goes, before the application object does.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "loop/Clock.h"
#include "loop/LoopObserver.h"
#include "memory/LargeBufferHooks.h"

class HeadlessBackend;

class VirtualRun final : private LoopObserver {
public:
    // Function1 pumps once every 1,048,576 of its 67,108,864 elements while CheckBox1 is on.
    static constexpr int ComputationSlices = 64;

    // `follower`, if any, is told of every dispatch and pump call too, before time passes for
    // it, and of every message posted.
    explicit VirtualRun(HeadlessBackend& backend, LoopObserver* follower = nullptr);
    VirtualRun(const VirtualRun&) = delete;
    VirtualRun& operator=(const VirtualRun&) = delete;
    ~VirtualRun() override;

    Milliseconds computation{0};
    std::vector<Milliseconds> computations; // the first computations' own lengths, in order
    Milliseconds waitPass{0};
    // Bytes the work buffers may use together; none: as much as the system can back.
    std::optional<std::uint64_t> memory;

    // Whether the pump call in progress is the last of a computation: after it, the
    // computation ends without pumping again.
    bool inLastPumpOfComputation() const;

private:
    struct Frame {
        bool computing = false;
        SteadyTime length{0}; // of its computation
        int pumpCalls = 0;    // of its computation
        SteadyTime taken{0};  // by its computation's pump calls
    };

    void dispatchBegin(MessageTarget& target) override;
    void dispatchEnd(MessageTarget& target) override;
    void pumpBegin() override;
    void pumpEnd() override;
    void posted(const Message& message) override;
    std::uint64_t availableMemory() const;
    void acquired();
    void released();

    HeadlessBackend& backend_;
    LoopObserver* follower_;
    LargeBuffer::Hooks hooks_;
    std::vector<Frame> frames_{Frame{}}; // the dispatches in progress above the bottom one
    std::size_t computationsBegun_ = 0;
};
