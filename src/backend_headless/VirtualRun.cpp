#include "VirtualRun.h"

#include <algorithm>
#include <limits>

#include "HeadlessBackend.h"
#include "loop/MessageLoop.h"

VirtualRun::VirtualRun(HeadlessBackend& backend, LoopObserver* follower)
    : backend_(backend), follower_(follower)
{
    hooks_.availableMemory([this] { return availableMemory(); });
    hooks_.onAcquire([this](const LargeBuffer&) { acquired(); });
    hooks_.onRelease([this](const LargeBuffer&) { released(); });
    MessageLoop::current().observe(this);
}

VirtualRun::~VirtualRun()
{
    MessageLoop::current().observe(nullptr);
}

void VirtualRun::dispatchBegin(MessageTarget& target)
{
    frames_.emplace_back();
    if (follower_ != nullptr)
        follower_->dispatchBegin(target);
}

void VirtualRun::dispatchEnd(MessageTarget& target)
{
    if (follower_ != nullptr)
        follower_->dispatchEnd(target);
    frames_.pop_back();
}

void VirtualRun::pumpBegin()
{
    if (follower_ != nullptr)
        follower_->pumpBegin();
    Frame& top = frames_.back();
    if (!top.computing) {
        backend_.advance(waitPass);
    } else if (++top.pumpCalls > 1) {
        const SteadyTime slice = top.length / ComputationSlices;
        top.taken += slice;
        backend_.advance(slice);
    }
}

bool VirtualRun::inLastPumpOfComputation() const
{
    const Frame& top = frames_.back();
    return top.computing && top.pumpCalls == ComputationSlices;
}

void VirtualRun::pumpEnd()
{
    if (follower_ != nullptr)
        follower_->pumpEnd();
}

void VirtualRun::posted(const Message& message)
{
    if (follower_ != nullptr)
        follower_->posted(message);
}

std::uint64_t VirtualRun::availableMemory() const
{
    const std::uint64_t system = LargeBuffer::SystemAvailableMemory();
    if (!memory)
        return system;
    // Only touched pages count here; the untouched ones LargeBuffer counts itself. Saturated, as
    // a bound near the largest size leaves the system's own.
    const std::uint64_t held = LargeBuffer::LiveBytes();
    const std::uint64_t touched = held - std::min(held, LargeBuffer::UntouchedBytes());
    const std::uint64_t left = *memory > touched ? *memory - touched : 0;
    constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t bound =
        left > Most - LargeBuffer::Reserve ? Most : LargeBuffer::Reserve + left;
    return std::min(system, bound);
}

void VirtualRun::acquired()
{
    const std::size_t index = computationsBegun_++;
    frames_.back() = {true, index < computations.size() ? computations[index] : computation};
}

void VirtualRun::released()
{
    // The buffer stays live until the rest has passed, so a run that ends meanwhile holds it.
    Frame& top = frames_.back();
    const SteadyTime rest = std::max(top.length - top.taken, SteadyTime(0));
    top = {};
    backend_.advance(rest);
}
