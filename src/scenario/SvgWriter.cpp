#include "SvgWriter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "text/SysUtils.h"
#include "watch/StateColours.h"

namespace {

constexpr double Width = 1280;
constexpr double PlotLeft = 64;
constexpr double PlotRight = Width - 40;
constexpr double PlotTop = 110;
constexpr double MaxPlotHeight = 560;
// The queue lane below the plot: its sub-rows shrink from this height only when many items
// wait at once.
constexpr double LaneGap = 10;
constexpr double MaxLaneHeight = 72;
constexpr double MaxSubRowHeight = 12;
constexpr const char* Ink = "#1d2630";

std::string escape(const std::string& text)
{
    std::string result;
    for (const char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string result = text;
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.')
        result.pop_back();
    return result;
}

std::string seconds(SteadyTime time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(time.count()) / 1e9);
    return text;
}

// Dark text on a light fill, white on a dark one.
const char* textOn(const char* fill)
{
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    std::sscanf(fill, "#%2x%2x%2x", &red, &green, &blue);
    return 0.299 * red + 0.587 * green + 0.114 * blue > 150 ? Ink : "#ffffff";
}

class Picture {
public:
    Picture(std::ostream& out, const Replay& replay) : out_(out), replay_(replay)
    {
        int deepest = 1;
        for (const Replay::Bar& bar : replay.bars)
            deepest = std::max(deepest, bar.depth);
        rows_ = deepest;
        rowHeight_ = std::clamp(MaxPlotHeight / rows_, 4.0, 22.0);
        span_ = std::max(replay.stoppedAt, SteadyTime(std::chrono::milliseconds(1)));
        plotBottom_ = PlotTop + rows_ * rowHeight_;
        layOutLane();
        height_ = laneBottom_ + 52;
    }

    void draw()
    {
        out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(Width)
             << "\" height=\"" << number(height_) << "\" viewBox=\"0 0 " << number(Width) << ' '
             << number(height_) << "\" font-family=\"Liberation Sans, Arial, sans-serif\">\n";
        out_ << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
        title();
        legend();
        grid();
        for (const Replay::Bar& bar : replay_.bars)
            drawBar(bar);
        marks();
        lane();
        out_ << "</svg>\n";
    }

private:
    // A queue item as the lane draws it: where its bar runs and in which sub-row.
    struct LaneItem {
        const QueueItem* item;
        SteadyTime end;
        double left;
        double right;
        int subRow = 0;
    };

    double x(SteadyTime time) const
    {
        const double share =
            static_cast<double>(std::min(time, span_).count()) / static_cast<double>(span_.count());
        return PlotLeft + share * (PlotRight - PlotLeft);
    }
    // The top of the row of `depth` (1: the bottom row).
    double rowTop(int depth) const { return plotBottom_ - depth * rowHeight_; }

    void title()
    {
        std::string headline;
        const std::string from = FormatDateTime("HH:NN:SS", wallAt(SteadyTime(0)));
        const std::string to = FormatDateTime("HH:NN:SS", replay_.wallClockAtStop);
        if (replay_.reachedEnd && replay_.stack.empty())
            headline = "Stopped at the end, " + to + ", with an empty call stack";
        else if (replay_.reachedEnd)
            headline = "Stopped at the end, " + to + ", with " +
                       std::to_string(replay_.stack.size()) +
                       " handlers and runs on the call stack";
        else
            headline = "The program ended at " + to + " with exit status " +
                       std::to_string(replay_.exitStatus);
        std::string detail = "Replay from " + from + " to " + to + ".";
        for (const Replay::Flag& flag : replay_.flags)
            detail += " " + flag.name + (flag.set ? " true," : " false,");
        detail += " work buffers held: " + std::to_string(replay_.buffersHeld) +
                  ". Rows: the call stack, outermost at the bottom; under it, what waited in "
                  "the queue.";
        if (replay_.standstill) {
            const Replay::Bar& waiting = replay_.bars[replay_.standstill->waiting];
            headline += ": standstill since " + FormatDateTime("HH:NN:SS", wallAt(waiting.begin));
        }
        out_ << "<text x=\"" << number(PlotLeft) << "\" y=\"26\" font-size=\"18\" "
             << "font-weight=\"bold\" fill=\"#1d2630\">" << escape(headline) << "</text>\n";
        out_ << "<text x=\"" << number(PlotLeft) << "\" y=\"46\" font-size=\"13\" fill=\"#46525e\">"
             << escape(detail) << "</text>\n";
    }

    void legend()
    {
        double at = PlotLeft;
        const double y = 64;
        for (const Replay::State state :
             {Replay::State::Handler, Replay::State::Waiting, Replay::State::Computing,
              Replay::State::Calling, Replay::State::InPumpCall}) {
            const StateColour c = colourOf(state);
            out_ << "<rect x=\"" << number(at) << "\" y=\"" << number(y) << "\" width=\"14\" "
                 << "height=\"12\" fill=\"" << c.fill << "\"/>\n";
            out_ << "<text x=\"" << number(at + 19) << "\" y=\"" << number(y + 11)
                 << "\" font-size=\"13\" fill=\"#1d2630\">" << c.label << "</text>\n";
            at += 19 + 7.2 * static_cast<double>(std::string(c.label).size()) + 22;
        }
        out_ << "<circle cx=\"" << number(at + 6) << "\" cy=\"" << number(y + 6)
             << "\" r=\"3\" fill=\"#1d2630\"/>\n";
        out_ << "<text x=\"" << number(at + 14) << "\" y=\"" << number(y + 11)
             << "\" font-size=\"13\" fill=\"#1d2630\">log line</text>\n";
        at += 14 + 60 + 22;
        out_ << "<path d=\"M" << number(at) << ' ' << number(y + 12) << " l6 -12 l6 12 z\" "
             << "fill=\"#d0312d\"/>\n";
        out_ << "<text x=\"" << number(at + 17) << "\" y=\"" << number(y + 11)
             << "\" font-size=\"13\" fill=\"#1d2630\">error box</text>\n";
        if (replay_.standstill) {
            at += 17 + 70 + 22;
            out_ << "<rect x=\"" << number(at) << "\" y=\"" << number(y) << "\" width=\"14\" "
                 << "height=\"12\" fill=\"none\" stroke=\"" << StandstillColour
                 << "\" stroke-width=\"2\"/>\n";
            out_ << "<text x=\"" << number(at + 19) << "\" y=\"" << number(y + 11)
                 << "\" font-size=\"13\" fill=\"#1d2630\">standstill: waiter and holder</text>\n";
        }
        queueLegend();
    }

    // The queue lane's shades and the marks of how an item ended.
    void queueLegend()
    {
        double at = PlotLeft;
        const double y = 84;
        const auto label = [&](double from, const char* text) {
            out_ << "<text x=\"" << number(from) << "\" y=\"" << number(y + 11)
                 << "\" font-size=\"13\" fill=\"" << Ink << "\">" << text << "</text>\n";
            at = from + 7.2 * static_cast<double>(std::string(text).size()) + 22;
        };
        for (const QueueShade shade :
             {QueueShade::Input, QueueShade::Quit, QueueShade::Tick, QueueShade::Held}) {
            const StateColour c = colourOf(shade);
            out_ << "<rect x=\"" << number(at) << "\" y=\"" << number(y) << "\" width=\"14\" "
                 << "height=\"12\" fill=\"" << c.fill << "\"/>\n";
            label(at + 19, c.label);
        }
        const char* sample = colourOf(QueueShade::Input).fill;
        out_ << "<rect x=\"" << number(at) << "\" y=\"" << number(y) << "\" width=\"14\" "
             << "height=\"12\" fill=\"" << sample << "\"/>\n";
        takenMark(at + 14, y, 12);
        label(at + 19, "taken");
        out_ << "<rect x=\"" << number(at) << "\" y=\"" << number(y) << "\" width=\"14\" "
             << "height=\"12\" fill=\"" << sample << "\"/>\n";
        droppedMark(at + 14, y, 12);
        label(at + 23, "dropped");
        label(at, "(still waiting at the end: no mark, to the right edge)");
    }

    LocalTime wallAt(SteadyTime time) const
    {
        return LocalTime{
            replay_.wallClockAtStop.milliseconds -
            std::chrono::duration_cast<Milliseconds>(replay_.stoppedAt - time).count()};
    }

    void grid()
    {
        // A step that gives at most a dozen labelled lines.
        static constexpr long long StepsMs[] = {
            1,      2,      5,       10,      20,      50,       100,      200,     500,
            1000,   2000,   5000,    10000,   15000,   30000,    60000,    120000,  300000,
            600000, 900000, 1800000, 3600000, 7200000, 21600000, 43200000, 86400000};
        const long long spanMs = std::chrono::duration_cast<Milliseconds>(span_).count();
        long long step = StepsMs[std::size(StepsMs) - 1];
        for (const long long candidate : StepsMs) {
            // Whole seconds, the log's own resolution, whenever the run is long enough.
            if (candidate < 1000 && spanMs >= 2000)
                continue;
            if (spanMs / candidate <= 12) {
                step = candidate;
                break;
            }
        }
        out_ << "<rect x=\"" << number(PlotLeft) << "\" y=\"" << number(PlotTop) << "\" width=\""
             << number(PlotRight - PlotLeft) << "\" height=\"" << number(plotBottom_ - PlotTop)
             << "\" fill=\"#f6f7f9\"/>\n";
        out_ << "<rect x=\"" << number(PlotLeft) << "\" y=\"" << number(laneTop_) << "\" width=\""
             << number(PlotRight - PlotLeft) << "\" height=\"" << number(laneBottom_ - laneTop_)
             << "\" fill=\"#f6f7f9\"/>\n";
        out_ << "<text x=\"" << number(PlotLeft - 8) << "\" y=\""
             << number(laneTop_ + std::min(laneBottom_ - laneTop_, 2 * MaxSubRowHeight) / 2 + 4)
             << "\" font-size=\"11\" text-anchor=\"end\" fill=\"#46525e\">queue</text>\n";
        for (long long at = 0; at <= spanMs; at += step) {
            std::string label = FormatDateTime("HH:NN:SS", wallAt(Milliseconds(at)));
            if (step < 1000) {
                char fraction[8];
                std::snprintf(fraction, sizeof fraction, ".%03lld",
                              static_cast<long long>(wallAt(Milliseconds(at)).milliseconds % 1000));
                label += fraction;
            }
            const double position = x(Milliseconds(at));
            out_ << "<line x1=\"" << number(position) << "\" y1=\"" << number(PlotTop) << "\" x2=\""
                 << number(position) << "\" y2=\"" << number(laneBottom_ + 4)
                 << "\" stroke=\"#d5d9de\"/>\n";
            out_ << "<text x=\"" << number(position) << "\" y=\"" << number(laneBottom_ + 18)
                 << "\" font-size=\"12\" text-anchor=\"middle\" fill=\"#46525e\">" << label
                 << "</text>\n";
        }
        out_ << "<text x=\"" << number((PlotLeft + PlotRight) / 2) << "\" y=\""
             << number(laneBottom_ + 40) << "\" font-size=\"13\" text-anchor=\"middle\" "
             << "fill=\"#46525e\">virtual time (the wall clock of the log's stamps)</text>\n";
        // Depth labels: every row when they fit, else every fifth or tenth.
        const int every = rowHeight_ >= 12 ? 1 : rowHeight_ >= 5 ? 5 : 10;
        for (int depth = 1; depth <= rows_; ++depth) {
            if (depth != 1 && depth % every != 0)
                continue;
            out_ << "<text x=\"" << number(PlotLeft - 8) << "\" y=\""
                 << number(rowTop(depth) + rowHeight_ / 2 + 4)
                 << "\" font-size=\"11\" text-anchor=\"end\" fill=\"#46525e\">" << depth
                 << "</text>\n";
        }
    }

    void drawBar(const Replay::Bar& bar)
    {
        // Thin rows give up their gaps so that a deep stack stays a solid staircase.
        const double gap = rowHeight_ >= 8 ? 1 : 0.25;
        const double top = rowTop(bar.depth) + gap;
        const double height = rowHeight_ - 2 * gap;
        const std::string name = bar.routine ? bar.name + " (" + bar.sender + ")" : bar.name;
        out_ << "<g class=\"bar\"><title>" << escape(name) << ", " << seconds(bar.begin) << " to "
             << seconds(bar.end) << (bar.open ? ", still on the stack" : "")
             << (bar.failed ? ", left by an exception" : "") << "</title>\n";
        // Zero-length bars (a click's handler) still show as a sliver.
        const double left = x(bar.begin);
        const double right = std::max(x(bar.end), left + 2);
        out_ << "<rect x=\"" << number(left) << "\" y=\"" << number(top) << "\" width=\""
             << number(right - left) << "\" height=\"" << number(height) << "\" fill=\""
             << colourOf(Replay::State::Handler).fill << "\"/>\n";
        for (const Replay::Segment& segment : bar.segments) {
            if (segment.state == Replay::State::Handler)
                continue;
            const double from = x(segment.begin);
            const double to = std::max(x(segment.end), from + 1);
            out_ << "<rect x=\"" << number(from) << "\" y=\"" << number(top) << "\" width=\""
                 << number(to - from) << "\" height=\"" << number(height) << "\" fill=\""
                 << colourOf(segment.state).fill << "\"/>\n";
        }
        if (replay_.standstill && (&bar == &replay_.bars[replay_.standstill->waiting] ||
                                   &bar == &replay_.bars[replay_.standstill->holder]))
            out_ << "<rect class=\"standstill\" x=\"" << number(left) << "\" y=\"" << number(top)
                 << "\" width=\"" << number(right - left) << "\" height=\"" << number(height)
                 << "\" fill=\"none\" stroke=\"" << StandstillColour << "\" stroke-width=\"2\"/>\n";
        if (bar.failed)
            out_ << "<rect x=\"" << number(right - 3) << "\" y=\"" << number(top)
                 << "\" width=\"3\" height=\"" << number(height) << "\" fill=\"#d0312d\"/>\n";
        const double fontSize = std::min(12.0, height - 2);
        const double textWidth = 7.0 * static_cast<double>(name.size()) * fontSize / 12.0;
        if (fontSize >= 8 && right - left > textWidth + 8)
            out_ << "<text x=\"" << number(left + 4) << "\" y=\""
                 << number(top + height / 2 + fontSize * 0.35) << "\" font-size=\""
                 << number(fontSize) << "\" fill=\"#ffffff\">" << escape(name) << "</text>\n";
        out_ << "</g>\n";
    }

    void marks()
    {
        const double radius = std::clamp(rowHeight_ / 5, 1.5, 3.0);
        for (const Replay::Line& line : replay_.lines) {
            const double y = rowTop(std::max(line.depth, 1)) + 1 + radius;
            out_ << "<circle class=\"log\" cx=\"" << number(x(line.at)) << "\" cy=\"" << number(y)
                 << "\" r=\"" << number(radius) << "\" fill=\"#1d2630\"><title>"
                 << escape(line.item) << "</title></circle>\n";
        }
        for (const Replay::ErrorBox& box : replay_.errorBoxes) {
            const double at = x(box.at);
            const double base = rowTop(std::max(box.depth, 1)) - 1;
            out_ << "<path class=\"error\" d=\"M" << number(at - 6) << ' ' << number(base)
                 << " l6 -12 l6 12 z\" fill=\"#d0312d\"><title>error box: " << escape(box.text)
                 << "</title></path>\n";
        }
    }

    // Which queue items the lane draws and in which sub-row: a tick that waited less than a
    // pixel cannot be seen and is left out, as the heartbeat's taken at once would flood the
    // picture; input and the quit request, one per action, always show, at least as a sliver.
    // Each item takes the first sub-row free at its left edge, so none covers another.
    void layOutLane()
    {
        for (const QueueItem& item : replay_.queueItems) {
            const SteadyTime end =
                item.ending == QueueItem::Ending::Waiting ? replay_.stoppedAt : item.end;
            double left = x(item.since);
            double right = x(end);
            if (item.kind == QueueItem::Kind::Tick && right - left < 1)
                continue;
            // A sliver at the right edge grows leftwards, inside the plot.
            right = std::max(right, left + 4);
            if (right > PlotRight) {
                right = PlotRight;
                left = std::min(left, right - 4);
            }
            laneItems_.push_back({&item, end, left, right});
        }
        std::stable_sort(laneItems_.begin(), laneItems_.end(),
                         [](const LaneItem& a, const LaneItem& b) { return a.left < b.left; });
        std::vector<double> freeFrom; // per sub-row, where its last item's marks end
        for (LaneItem& lane : laneItems_) {
            const double reach =
                lane.right + (lane.item->ending == QueueItem::Ending::Dropped ? 4 : 1);
            const auto row = std::find_if(freeFrom.begin(), freeFrom.end(),
                                          [&](double from) { return from <= lane.left; });
            lane.subRow = static_cast<int>(row - freeFrom.begin());
            if (row == freeFrom.end())
                freeFrom.push_back(reach);
            else
                *row = reach;
        }
        const int subRows = std::max<int>(1, static_cast<int>(freeFrom.size()));
        subRowHeight_ = std::clamp(MaxLaneHeight / subRows, 4.0, MaxSubRowHeight);
        laneTop_ = plotBottom_ + LaneGap;
        laneBottom_ = laneTop_ + subRows * subRowHeight_;
    }

    // A dark end with a white seam before it, so that it shows on the darkest fill too.
    void takenMark(double at, double top, double height)
    {
        out_ << "<rect x=\"" << number(at - 2.5) << "\" y=\"" << number(top)
             << "\" width=\"1\" height=\"" << number(height) << "\" fill=\"#ffffff\"/>\n";
        out_ << "<rect x=\"" << number(at - 1.5) << "\" y=\"" << number(top)
             << "\" width=\"1.5\" height=\"" << number(height) << "\" fill=\"" << Ink << "\"/>\n";
    }

    void droppedMark(double at, double top, double height)
    {
        const double middle = top + height / 2;
        const double arm = std::min(3.5, height / 2);
        out_ << "<path d=\"M" << number(at - arm) << ' ' << number(middle - arm) << " l"
             << number(2 * arm) << ' ' << number(2 * arm) << " m0 " << number(-2 * arm) << " l"
             << number(-2 * arm) << ' ' << number(2 * arm) << "\" stroke=\"" << Ink
             << "\" stroke-width=\"1.5\" fill=\"none\"/>\n";
    }

    void lane()
    {
        const double gap = subRowHeight_ >= 8 ? 1 : 0.25;
        for (const LaneItem& lane : laneItems_) {
            const QueueItem& item = *lane.item;
            const double top = laneTop_ + lane.subRow * subRowHeight_ + gap;
            const double height = subRowHeight_ - 2 * gap;
            out_ << "<g class=\"queue\"><title>" << escape(item.name) << ", "
                 << (item.kind == QueueItem::Kind::Tick ? "due " : "") << seconds(item.since)
                 << " to " << seconds(lane.end);
            if (item.queued > item.since)
                out_ << ", posted at " << seconds(item.queued);
            if (item.heldSince)
                out_ << ", held from " << seconds(*item.heldSince);
            switch (item.ending) {
            case QueueItem::Ending::Taken:
                out_ << ", taken";
                break;
            case QueueItem::Ending::Dropped:
                out_ << ", dropped";
                break;
            case QueueItem::Ending::Waiting:
                out_ << ", still waiting at the end";
                break;
            }
            out_ << "</title>\n";
            // A held tick in two shades: due until the guard first held it, held from then.
            struct Piece {
                double from;
                double to;
                const char* fill;
            };
            std::vector<Piece> pieces;
            if (item.heldSince && *item.heldSince > item.since) {
                const double held = std::clamp(x(*item.heldSince), lane.left, lane.right);
                pieces.push_back({lane.left, held, colourOf(shadeOf(item, item.since)).fill});
                pieces.push_back({held, lane.right, colourOf(shadeOf(item, *item.heldSince)).fill});
            } else {
                pieces.push_back({lane.left, lane.right, colourOf(shadeOf(item, lane.end)).fill});
            }
            for (const Piece& piece : pieces) {
                if (piece.to > piece.from)
                    out_ << "<rect x=\"" << number(piece.from) << "\" y=\"" << number(top)
                         << "\" width=\"" << number(piece.to - piece.from) << "\" height=\""
                         << number(height) << "\" fill=\"" << piece.fill << "\"/>\n";
            }
            if (item.ending == QueueItem::Ending::Taken)
                takenMark(lane.right, top, height);
            else if (item.ending == QueueItem::Ending::Dropped)
                droppedMark(lane.right, top, height);
            // The name goes in the widest piece, in a colour that reads on its fill.
            const Piece& widest =
                *std::max_element(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
                    return a.to - a.from < b.to - b.from;
                });
            const double fontSize = std::min(10.0, height - 1);
            const double textWidth = 7.0 * static_cast<double>(item.name.size()) * fontSize / 12.0;
            if (fontSize >= 7 && widest.to - widest.from > textWidth + 10)
                out_ << "<text x=\"" << number(widest.from + 3) << "\" y=\""
                     << number(top + height / 2 + fontSize * 0.35) << "\" font-size=\""
                     << number(fontSize) << "\" fill=\"" << textOn(widest.fill) << "\">"
                     << escape(item.name) << "</text>\n";
            out_ << "</g>\n";
        }
    }

    std::ostream& out_;
    const Replay& replay_;
    int rows_;
    double rowHeight_;
    SteadyTime span_;
    double plotBottom_;
    std::vector<LaneItem> laneItems_; // in the order of their left edges
    double subRowHeight_ = MaxSubRowHeight;
    double laneTop_ = 0;
    double laneBottom_ = 0;
    double height_;
};

} // namespace

void writeSvg(std::ostream& out, const Replay& replay)
{
    Picture(out, replay).draw();
}
