// The "Call stack" window moves what it drew and repaints only what differs: after every
// snapshot of a run, what the window holds is pixel for pixel what painting that snapshot
// whole gives, and in a steady run only a few columns are repainted.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <string>
#include <vector>

#include "QtFixture.h"
#include "StackPicture.h"
#include "StackViewWindow.h"

namespace {

using std::chrono::milliseconds;
constexpr SteadyTime Span = std::chrono::seconds(10);

// A bar of a made-up run, with its states; `end` is when it leaves the stack.
struct MadeUpBar {
    std::size_t number;
    const char* name;
    const char* sender; // a routine's run when not empty
    int depth;
    int begin, end;                               // ms
    std::vector<std::pair<int, RunState>> states; // from ms, in order
};

// A run with the shapes the window must follow: short routine runs one above the other,
// bars long enough to be named while they grow, an outer handler that lasts past the left
// edge, a third level that deepens the stack, and a standstill that comes and goes.
std::vector<MadeUpBar> madeUpRun()
{
    std::vector<MadeUpBar> runs;
    std::size_t number = 0;
    runs.push_back({number++,
                    "Timer1Timer",
                    "",
                    1,
                    500,
                    23'000,
                    {{500, RunState::Handler}, {600, RunState::InPumpCall}}});
    for (int at = 700, n = 0; at < 22'000; at += 300 + 97 * (n % 5), ++n) {
        const int length = n % 9 == 4 ? 2'600 : 70 + 40 * (n % 4);
        runs.push_back({number++,
                        "Function1",
                        "Timer2",
                        2,
                        at,
                        at + length,
                        {{at, RunState::Waiting},
                         {at + 20, RunState::Computing},
                         {at + length - 10, RunState::Calling}}});
        if (length > 1'000)
            at += length;
    }
    runs.push_back({number++,
                    "Function2",
                    "Timer2",
                    3,
                    14'000,
                    19'500,
                    {{14'000, RunState::Handler}, {14'100, RunState::Waiting}}});
    return runs;
}

// What the window is handed at `now`, as the watching makes it: the bars ended within the
// span, then those on the stack, drawn as ending now.
StackSnapshot snapshotAt(const std::vector<MadeUpBar>& runs, int now)
{
    StackSnapshot shot{milliseconds(now), Span, {}, std::nullopt, 0};
    std::vector<StackBar> open;
    std::vector<std::pair<int, StackBar>> ended;
    for (const MadeUpBar& run : runs) {
        if (run.begin > now || milliseconds(run.end) < milliseconds(now) - Span)
            continue;
        StackBar bar;
        bar.number = run.number;
        bar.name = run.name;
        bar.sender = run.sender;
        bar.routine = !bar.sender.empty();
        bar.depth = run.depth;
        bar.begin = milliseconds(run.begin);
        const int until = std::min(run.end, now);
        bar.end = milliseconds(until);
        for (std::size_t i = 0; i < run.states.size() && run.states[i].first <= until; ++i) {
            const int to =
                i + 1 < run.states.size() ? std::min(run.states[i + 1].first, until) : until;
            bar.segments.push_back(
                {milliseconds(run.states[i].first), milliseconds(to), run.states[i].second});
        }
        if (run.end <= now)
            ended.emplace_back(run.end, std::move(bar));
        else
            open.push_back(std::move(bar));
    }
    std::stable_sort(ended.begin(), ended.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [end, bar] : ended)
        shot.bars.push_back(std::move(bar));
    std::sort(open.begin(), open.end(),
              [](const StackBar& a, const StackBar& b) { return a.depth < b.depth; });
    for (StackBar& bar : open)
        shot.bars.push_back(std::move(bar));
    if (now >= 15'000 && now < 18'000)
        shot.standstill = Standstill{runs.back().number, 0};
    for (const StackBar& bar : shot.bars)
        shot.depth = std::max(shot.depth, bar.depth);
    return shot;
}

// The first pixel at which two pictures differ, or "" when none does.
std::string firstDifference(const QImage& shown, const QImage& whole)
{
    const auto sizeOf = [](const QImage& image) {
        return std::to_string(image.width()) + "x" + std::to_string(image.height());
    };
    if (shown.size() != whole.size())
        return "sizes differ: shown " + sizeOf(shown) + ", whole " + sizeOf(whole);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != whole.pixel(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": shown #" +
                       QString::number(shown.pixel(x, y), 16).toStdString() + ", whole #" +
                       QString::number(whole.pixel(x, y), 16).toStdString();
    return "";
}

class StackView : public QtFixture {};

TEST_F(StackView, WhatTheWindowHoldsIsTheWholePictureAfterEverySnapshot)
{
    newForm(200, 100); // the main window, beside which the view opens
    StackViewWindow view;
    const std::vector<MadeUpBar> runs = madeUpRun();
    const auto showAt = [&](int now) {
        view.display(snapshotAt(runs, now));
        QCoreApplication::processEvents();
        ASSERT_TRUE(view.isVisible());
        // A screen grab reads the window's backing store, the pixels the window system got;
        // grab() paints the whole widget afresh.
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(view.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(firstDifference(shown, whole), "") << "at " << now << " ms";
    };
    // Frames at the usual pace, with the irregular gaps of a busy loop, some within one
    // column, twice at the same moment, then once after a pause longer than the span.
    const int steps[] = {33, 33, 34, 0, 50, 1, 120, 33, 17, 66, 16, 17, 9, 5, 16, 17, 25};
    int now = 0;
    for (int frame = 0; now < 24'000; ++frame) {
        now += steps[frame % std::size(steps)];
        showAt(now);
        if (HasFatalFailure())
            return;
    }
    showAt(now + 11'000);
}

TEST_F(StackView, ASteadyRunRepaintsOnlyTheFreshColumnsAndWhatChangedShape)
{
    const std::vector<MadeUpBar> runs = madeUpRun();
    QWidget device;
    const QSize size(640, 320);
    const auto change = [&](int from, int to) {
        const StackSnapshot earlier = snapshotAt(runs, from), later = snapshotAt(runs, to);
        return StackPicture(size, device.font(), &device, later)
            .since(StackPicture(size, device.font(), &device, earlier));
    };
    const auto area = [](const QRegion& region) {
        int pixels = 0;
        for (const QRect& rect : region)
            pixels += rect.width() * rect.height();
        return pixels;
    };
    const int plotArea = [&] {
        const StackSnapshot shot = snapshotAt(runs, 0);
        const QRect plot = StackPicture(size, device.font(), &device, shot).plot();
        return plot.width() * plot.height();
    }();

    // Two levels, nothing cut or outlined: a few columns at the right edge.
    const auto steady = change(5'000, 5'033);
    ASSERT_TRUE(steady.has_value());
    EXPECT_GE(steady->shift, 1);
    EXPECT_LT(area(steady->repaint), plotArea / 50);
    // The outer handler reaches past the left edge: its row is repainted, not the rest.
    const auto cut = change(11'000, 11'033);
    ASSERT_TRUE(cut.has_value());
    EXPECT_LT(area(cut->repaint), plotArea / 2);
    EXPECT_GT(area(cut->repaint), area(steady->repaint));
    // A bar that the earlier snapshot lacked, though it began before that, is repainted
    // outside the fresh columns too.
    {
        StackSnapshot earlier = snapshotAt(runs, 2'000);
        const StackSnapshot later = snapshotAt(runs, 2'033);
        const auto open = std::find_if(earlier.bars.begin(), earlier.bars.end(),
                                       [](const StackBar& bar) { return bar.depth == 2; });
        ASSERT_NE(open, earlier.bars.end());
        earlier.bars.erase(open);
        const StackPicture next(size, device.font(), &device, later);
        const auto lacking = next.since(StackPicture(size, device.font(), &device, earlier));
        ASSERT_TRUE(lacking.has_value());
        const QRect plot = next.plot();
        const QRect fresh(plot.right() + 1 - lacking->shift, plot.top(), lacking->shift,
                          plot.height());
        EXPECT_FALSE((lacking->repaint - fresh).isEmpty());
    }
    // A third level changes every row's height; a pause past the span leaves nothing to move.
    EXPECT_FALSE(change(13'990, 14'020).has_value());
    EXPECT_FALSE(change(2'000, 12'500).has_value());
}

} // namespace
