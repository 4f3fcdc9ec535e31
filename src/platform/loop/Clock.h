// Where time comes from: steady time for timers and waits, local wall time for time
// stamps, and sleeping. The real clock reads the system; the virtual clock (tests and
// scenario runs) moves only when told, so every trace is reproducible.
#pragma once

#include <chrono>

#include "text/TDateTime.h"

using SteadyTime = std::chrono::nanoseconds; // since an arbitrary epoch of the clock
using Milliseconds = std::chrono::milliseconds;

class Clock {
public:
    virtual ~Clock() = default;
    virtual SteadyTime steadyNow() = 0;
    virtual LocalTime localNow() = 0;
    virtual void sleep(Milliseconds duration) = 0;
};

class RealClock final : public Clock {
public:
    SteadyTime steadyNow() override;
    LocalTime localNow() override;
    void sleep(Milliseconds duration) override;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(LocalTime start) : start_(start) {}

    SteadyTime steadyNow() override { return elapsed_; }
    LocalTime localNow() override;
    void sleep(Milliseconds duration) override { advance(duration); }

    void advance(SteadyTime duration) { elapsed_ += duration; }
    void advanceTo(SteadyTime moment)
    {
        if (moment > elapsed_)
            elapsed_ = moment;
    }

private:
    LocalTime start_;
    SteadyTime elapsed_{0};
};
