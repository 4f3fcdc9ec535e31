/*
 * Turns the loop's pump calls and the work buffers' lifetimes into virtual time. Acquiring a
 * buffer begins a computation in frames_, pump calls take slices of its length, and releasing the
 * buffer lets the remainder pass. Dispatches and pump ends are passed on to frames_, whose answer
 * in pumpBegin() separates wait passes from other pump calls.
 */
#include "VirtualRun.h"

#include <algorithm>
#include <limits>

#include "HeadlessBackend.h"
#include "loop/MessageLoop.h"

VirtualRun::VirtualRun(HeadlessBackend& backend, int computationPumpCalls)
    : backend_(backend), computationPumpCalls_(computationPumpCalls),
      probe_([this] { return availableMemory(); })
{
    MessageLoop::current().observers().add(*this);
    LargeBuffer::watchers().add(*this);
}

VirtualRun::~VirtualRun()
{
    LargeBuffer::watchers().remove(*this);
    MessageLoop::current().observers().remove(*this);
}

void VirtualRun::dispatchBegin(MessageTarget&)
{
    frames_.dispatchBegin();
}

void VirtualRun::dispatchEnd(MessageTarget&)
{
    frames_.dispatchEnd();
}

void VirtualRun::pumpBegin()
{
    if (frames_.pumpBegin() == RunFrames<Charge>::PumpCall::WaitPass) {
        backend_.advance(waitPass);
        return;
    }
    auto& top = frames_.top();
    if (top.computationPumpCalls > 1) {
        // With a length of 1000 ms and 10 pump calls, the first takes nothing, the next nine take
        // 100 ms each, and the last 100 ms pass on release.
        const SteadyTime slice = top.length / computationPumpCalls_;
        top.taken += slice;
        backend_.advance(slice);
    }
}

void VirtualRun::pumpEnd()
{
    frames_.pumpEnd();
}

bool VirtualRun::inLastPumpOfComputation() const
{
    const auto& top = frames_.top();
    return top.computing && top.computationPumpCalls == computationPumpCalls_;
}

std::uint64_t VirtualRun::availableMemory() const
{
    const std::uint64_t system = LargeBuffer::systemAvailableMemory();
    if (!memory)
        return system;
    // Only touched pages count here; the untouched ones LargeBuffer counts itself. Saturated, as
    // a bound near the largest size leaves the system's own.
    const std::uint64_t held = LargeBuffer::liveBytes();
    const std::uint64_t touched = held - std::min(held, LargeBuffer::untouchedBytes());
    // With a bound of 100 bytes, 60 held and 20 of them untouched, 40 are touched and 60 are left.
    // Touching more than the bound leaves 0 instead of wrapping.
    const std::uint64_t left = *memory > touched ? *memory - touched : 0;
    constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t bound =
        left > Most - LargeBuffer::Reserve ? Most : LargeBuffer::Reserve + left;
    return std::min(system, bound);
}

void VirtualRun::acquired(const LargeBuffer&)
{
    const std::size_t index = computationsBegun_++;
    frames_.computationBegin();
    // With computations {50, 80} and computation 20, the third buffer and those after it get 20
    // ms.
    frames_.top().length = index < computations.size() ? computations[index] : computation;
    frames_.top().taken = SteadyTime(0);
}

void VirtualRun::released(const LargeBuffer&)
{
    // The buffer stays live until the rest has passed, so a run that ends meanwhile holds it.
    auto& top = frames_.top();
    // A computation left early still costs its whole length: after 3 of 10 pump calls in 1000 ms,
    // 200 ms are taken and 800 ms pass here.
    const SteadyTime rest = std::max(top.length - top.taken, SteadyTime(0));
    frames_.computationEnd();
    backend_.advance(rest);
}
