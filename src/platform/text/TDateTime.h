// A moment of local civil time: what the clock tells and the date text formats.
#pragma once

#include <cstdint>

// Local civil time as milliseconds since 1970-01-01 00:00:00 of the local calendar.
struct LocalTime {
    std::int64_t milliseconds = 0;
};

using TDateTime = LocalTime;
