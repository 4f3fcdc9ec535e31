#include "MedianDuration.h"

#include <algorithm>

void MedianDuration::add(SteadyTime duration)
{
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(duration);
    ++microseconds_[std::max<std::int64_t>(microseconds.count(), 0)];
    ++count_;
}

std::optional<SteadyTime> MedianDuration::median() const
{
    if (count_ == 0)
        return std::nullopt;
    // Steps over the (count - 1) / 2 smallest values; the counts add up to count_, so the
    // value reached is there.
    auto value = microseconds_.begin();
    for (std::uint64_t before = (count_ - 1) / 2; before >= value->second; ++value)
        before -= value->second;
    return std::chrono::microseconds(value->first);
}
