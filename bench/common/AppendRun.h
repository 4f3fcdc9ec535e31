// The append measurement every side of the append benchmark runs, so that all of them are
// measured alike: after a warm-up, `lines` lines added and one pump call that brings the
// window up to date, timed together and with the resident memory they grew by; then the
// median of a few pump calls, each after one more line. `add(i)` adds a copy of line i of
// the cycle (below LogLineCycle); `pump()` lets the window catch up. Prints ns_per_line,
// bytes_per_line and ns_pump_after_add.
#pragma once

#include <vector>

#include "Figures.h"
#include "LogLines.h"

namespace bench {

template <class Add, class Pump> void measureAppend(long lines, Add add, Pump pump)
{
    for (int i = 0; i < 20; ++i) // the window is mapped and painted before the clock runs
        pump();

    const double before = residentBytes();
    const double start = seconds();
    for (long i = 0; i < lines; ++i)
        add(i % LogLineCycle);
    pump();
    const double elapsed = seconds() - start;
    const double grown = residentBytes() - before;

    std::vector<double> pumps;
    for (long i = 0; i < 7; ++i) {
        add(i);
        const double pumpStart = seconds();
        pump();
        pumps.push_back(seconds() - pumpStart);
    }
    report("ns_per_line", elapsed * 1e9 / static_cast<double>(lines));
    report("bytes_per_line", grown / static_cast<double>(lines));
    report("ns_pump_after_add", median(pumps) * 1e9);
}

} // namespace bench
