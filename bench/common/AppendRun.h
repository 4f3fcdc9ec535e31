// The append measurement every side of the append benchmark runs, so that all of them are
// measured alike: after a warm-up, `lines` lines added and one pump call that brings the
// window up to date, timed together and with the resident memory they grew by; then one
// line added and one pump call, the call timed, a few hundred times with the view at the
// top (the new line lands below the visible rows), and a few hundred times right after
// the view was scrolled to its end and painted (where the new line lands next to the last
// one, in view wherever the last row leaves room for it). `add(i)` adds a copy of line i of
// the cycle (below LogLineCycle); `pump()` lets the window catch up; `scrollToEnd()` moves
// the view to its end. Each program takes the number of lines and, optionally, the number
// of timed adds per case (TimedAdds by default). Prints ns_per_line, bytes_per_line,
// ns_pump_after_add (the median below the visible rows) and ns_pump_after_add_at_end.
#pragma once

#include <vector>

#include "Figures.h"
#include "LogLines.h"

namespace bench {

// Timed adds per case unless the run asks for fewer: enough for a steady median.
constexpr long TimedAdds = 300;

template <class Add, class Pump, class ScrollToEnd>
void measureAppend(long lines, long timedAdds, Add add, Pump pump, ScrollToEnd scrollToEnd)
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

    const auto timedAdd = [&](long i) {
        add(i % LogLineCycle);
        const double pumpStart = seconds();
        pump();
        return seconds() - pumpStart;
    };
    std::vector<double> below;
    for (long i = 0; i < timedAdds; ++i)
        below.push_back(timedAdd(i));
    std::vector<double> atEnd;
    for (long i = 0; i < timedAdds; ++i) {
        scrollToEnd();
        pump();
        atEnd.push_back(timedAdd(i));
    }
    report("ns_per_line", elapsed * 1e9 / static_cast<double>(lines));
    report("bytes_per_line", grown / static_cast<double>(lines));
    report("ns_pump_after_add", median(below) * 1e9);
    report("ns_pump_after_add_at_end", median(atEnd) * 1e9);
}

} // namespace bench
