// The median of many durations, kept in memory that grows with the spread of the values, not
// with their number: a standstill of hours makes millions of wait passes. Values are counted
// to the whole microsecond, far finer than a scenario's whole milliseconds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "loop/Clock.h"

class MedianDuration {
public:
    // Negative durations count as zero.
    void add(SteadyTime duration);

    std::uint64_t count() const { return count_; }
    // The middle value, the lower of the two middle ones for an even count; none without
    // values.
    std::optional<SteadyTime> median() const;

private:
    std::map<std::int64_t, std::uint64_t> microseconds_; // value: how often it came
    std::uint64_t count_ = 0;
};
