// Virtual time for a whole run of the program on the headless backend, by one rule for the
// tests and the scenario tool alike (loop/RunFrames.h). A wait pass takes `waitPass`. A
// computation takes its length in all, the k-th of the run the k-th of `computations` or, past
// their end, `computation`: its first pump call comes before its first element and takes
// nothing, each further one ends one of its slices and takes that share of it (the program
// pumps `computationPumpCalls` times in a whole computation), and what its pump calls have not
// taken passes when its work buffer is released (all of it when CheckBox1 is off and it never
// pumps). Also bounds the memory that the work buffers may use together, each buffer counted
// once whether touched or not: its probe gives the bound less the touched pages, as the system
// gives what it can back, and LargeBuffer sets the untouched pages of the live buffers against
// that itself.
//
// Made after the application object, it joins the current loop's listeners and the work
// buffers' watchers, and overrides the buffers' probe, until it goes, before the application
// object does. A listener added to the loop before it is told of each pump call before time
// passes for it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "loop/Clock.h"
#include "loop/LoopObserver.h"
#include "loop/RunFrames.h"
#include "memory/LargeBufferProbe.h"

class HeadlessBackend;

class VirtualRun final : private LoopObserver, private LargeBuffer::Watcher {
public:
    // `computationPumpCalls`: the pump calls of one whole computation, as the program states it.
    VirtualRun(HeadlessBackend& backend, int computationPumpCalls);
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
    struct Charge {
        SteadyTime length{0}; // of its computation
        SteadyTime taken{0};  // by its computation's pump calls
    };

    void dispatchBegin(MessageTarget& target) override;
    void dispatchEnd(MessageTarget& target) override;
    void pumpBegin() override;
    void pumpEnd() override;
    void acquired(const LargeBuffer& buffer) override;
    void released(const LargeBuffer& buffer) override;
    std::uint64_t availableMemory() const;

    HeadlessBackend& backend_;
    const int computationPumpCalls_;
    LargeBuffer::ProbeOverride probe_;
    RunFrames<Charge> frames_;
    std::size_t computationsBegun_ = 0;
};
