#include "SvgWriter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "text/SysUtils.h"
#include "watch/StateColours.h"

namespace {

constexpr double Width = 1280;
constexpr double PlotLeft = 64;
constexpr double PlotRight = Width - 40;
constexpr double PlotTop = 92;
constexpr double MaxPlotHeight = 560;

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
        height_ = plotBottom_ + 52;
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
        out_ << "</svg>\n";
    }

private:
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
                  ". Rows: the call stack, outermost at the bottom.";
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
                 << number(position) << "\" y2=\"" << number(plotBottom_ + 4)
                 << "\" stroke=\"#d5d9de\"/>\n";
            out_ << "<text x=\"" << number(position) << "\" y=\"" << number(plotBottom_ + 18)
                 << "\" font-size=\"12\" text-anchor=\"middle\" fill=\"#46525e\">" << label
                 << "</text>\n";
        }
        out_ << "<text x=\"" << number((PlotLeft + PlotRight) / 2) << "\" y=\""
             << number(plotBottom_ + 40) << "\" font-size=\"13\" text-anchor=\"middle\" "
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

    std::ostream& out_;
    const Replay& replay_;
    int rows_;
    double rowHeight_;
    SteadyTime span_;
    double plotBottom_;
    double height_;
};

} // namespace

void writeSvg(std::ostream& out, const Replay& replay)
{
    Picture(out, replay).draw();
}
