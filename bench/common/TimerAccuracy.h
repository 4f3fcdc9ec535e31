// Figures of a 100 ms timer run for a while: how many ticks came, how late each came
// against its slot on the grid of whole periods from the moment the timer was started
// (p50 and p99), and the drift, how late the last tick came against the slot its count
// gives it.
#pragma once

#include <vector>

#include "Figures.h"

namespace bench {

inline void reportTimerAccuracy(double started, double interval, const std::vector<double>& ticks)
{
    std::vector<double> lateness;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        lateness.push_back(ticks[i] - (started + interval * static_cast<double>(i + 1)));
    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    const auto percentile = [&sorted](double p) {
        return sorted.empty() ? 0 : sorted[static_cast<std::size_t>(p * (sorted.size() - 1))];
    };
    report("ticks", static_cast<double>(ticks.size()));
    report("ms_late_p50", percentile(0.50) * 1e3);
    report("ms_late_p99", percentile(0.99) * 1e3);
    report("ms_drift", lateness.empty() ? 0 : lateness.back() * 1e3);
}

} // namespace bench
