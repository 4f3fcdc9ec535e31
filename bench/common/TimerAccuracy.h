// Figures of a timer run for a while: how many ticks came, how far each came off its slot
// on the grid of whole periods from the moment the timer was started (p50 and p99; a coarse
// timer may also come early), how far the last one did, and the drift: how far the timer's
// phase moved over the run, the median offset of the last ten ticks against that of the
// first ten, so that one late wake-up at the end is not taken for drift.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "Figures.h"

namespace bench {

inline void reportTimerAccuracy(double started, double interval, const std::vector<double>& ticks)
{
    std::vector<double> offsets;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        offsets.push_back(std::abs(ticks[i] - (started + interval * static_cast<double>(i + 1))));
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const auto percentile = [&sorted](double p) {
        return sorted.empty() ? 0 : sorted[static_cast<std::size_t>(p * (sorted.size() - 1))];
    };
    report("ticks", static_cast<double>(ticks.size()));
    report("ms_off_p50", percentile(0.50) * 1e3);
    report("ms_off_p99", percentile(0.99) * 1e3);
    report("ms_last_off", offsets.empty() ? 0 : offsets.back() * 1e3);
    const std::size_t ten = std::min<std::size_t>(10, offsets.size());
    const std::vector<double> first(offsets.begin(), offsets.begin() + ten);
    const std::vector<double> last(offsets.end() - ten, offsets.end());
    report("ms_drift", std::abs(median(last) - median(first)) * 1e3);
}

} // namespace bench
