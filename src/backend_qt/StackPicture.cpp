#include "StackPicture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "watch/StateColours.h"

namespace {

constexpr int LegendHeight = 24;
constexpr int AxisHeight = 20;
constexpr int LabelWidth = 32;
constexpr int Margin = 8;
constexpr int SmallPixels = 12;
constexpr double MaxRowHeight = 22;
// Thin rows still keep a gap, so that each level stays a row of its own.
constexpr double MinRowHeight = 4;

const QColor Background("#ffffff");
const QColor PlotBackground("#f6f7f9");
const QColor Ink("#1d2630");
const QColor Grey("#46525e");

QColor fillOf(RunState state)
{
    return QColor(ColourOf(state).fill);
}

QString nameOf(const StackBar& bar)
{
    return QString::fromStdString(bar.routine ? bar.name + " (" + bar.sender + ")" : bar.name);
}

QFont smallFont(QFont font)
{
    font.setPixelSize(SmallPixels);
    return font;
}

} // namespace

StackPicture::StackPicture(QSize size, const QFont& font, const QPaintDevice* device,
                           const StackSnapshot& shot)
    : size_(size), font_(smallFont(font)), metrics_(font_, device), shot_(shot),
      plot_(LabelWidth, LegendHeight + Margin, std::max(size.width() - LabelWidth - Margin, 1),
            std::max(size.height() - LegendHeight - Margin - AxisHeight, 1)),
      rows_(std::max(shot.depth, 1)),
      rowHeight_(
          std::clamp(static_cast<double>(plot_.height()) / rows_, MinRowHeight, MaxRowHeight)),
      columnNanoseconds_(static_cast<double>(std::max(shot.span.count(), SteadyTime::rep{1})) /
                         plot_.width()),
      now_(column(shot.now))
{
}

long long StackPicture::column(SteadyTime time) const
{
    return static_cast<long long>(
        std::floor(static_cast<double>(time.count()) / columnNanoseconds_));
}

int StackPicture::x(SteadyTime time) const
{
    const long long back =
        std::clamp<long long>(now_ - column(std::min(time, shot_.now)), 0, plot_.width());
    return plot_.x() + plot_.width() - static_cast<int>(back);
}

double StackPicture::rowTop(int depth) const
{
    return plot_.y() + plot_.height() - depth * rowHeight_;
}

QRect StackPicture::legend() const
{
    return QRect(0, 0, size_.width(), LegendHeight + Margin);
}

StackPicture::BarPlace StackPicture::place(const StackBar& bar) const
{
    const double gap = rowHeight_ >= 8 ? 1 : 0.5;
    const int left = x(bar.begin);
    const int right = std::max(x(bar.end), left + 2);
    const double top = rowTop(bar.depth) + gap;
    const double height = rowHeight_ - 2 * gap;
    const bool outlined = shot_.standstill && (bar.number == shot_.standstill->waiting ||
                                               bar.number == shot_.standstill->holder);
    return {QRectF(left, top, right - left, height), outlined};
}

bool StackPicture::named(const StackBar& bar, const QRectF& box) const
{
    return box.height() >= 10 && box.width() > metrics_.horizontalAdvance(nameOf(bar)) + 8;
}

void StackPicture::paint(QPainter& painter, const QRegion& region) const
{
    painter.fillRect(QRect(QPoint(), size_), Background);
    painter.setFont(font_);

    // The legend, in the replay tool's colours.
    if (region.intersects(legend())) {
        int at = Margin;
        for (const RunState state : {RunState::Handler, RunState::Waiting, RunState::Computing,
                                     RunState::Calling, RunState::InPumpCall}) {
            painter.fillRect(at, Margin, 12, 12, fillOf(state));
            const QString label = ColourOf(state).label;
            painter.setPen(Ink);
            painter.drawText(at + 16, Margin + 11, label);
            at += 16 + metrics_.horizontalAdvance(label) + 10;
        }
        if (shot_.standstill) {
            painter.setPen(QPen(QColor(StandstillColour), 2));
            painter.drawRect(at + 1, Margin + 1, 11, 11);
            painter.setPen(Ink);
            painter.drawText(at + 16, Margin + 11, "standstill");
        }
    }

    painter.fillRect(plot_, PlotBackground);
    const QRect axis(0, plot_.bottom() + 1, size_.width(), AxisHeight);
    // Deep stacks' labels may reach above the plot.
    const QRect labels(0, 0, LabelWidth, size_.height());
    painter.setPen(Grey);
    // The time axis: now at the right edge, a mark every second.
    if (region.intersects(axis)) {
        const double right = plot_.x() + plot_.width();
        const double bottom = plot_.y() + plot_.height();
        const long long seconds =
            std::chrono::duration_cast<std::chrono::seconds>(shot_.span).count();
        for (long long back = 0; back <= seconds; ++back) {
            const double position =
                right - static_cast<double>(back) / static_cast<double>(seconds) * plot_.width();
            painter.drawLine(QPointF(position, bottom), QPointF(position, bottom + 4));
            if (back == 0)
                painter.drawText(QRectF(position - 60, bottom + 4, 60, AxisHeight - 4),
                                 Qt::AlignRight | Qt::AlignTop, "now");
            else if (back % 5 == 0)
                painter.drawText(QRectF(position - 30, bottom + 4, 60, AxisHeight - 4),
                                 Qt::AlignHCenter | Qt::AlignTop, QString("-%1 s").arg(back));
        }
    }
    if (region.intersects(labels)) {
        const int every = rowHeight_ >= 12 ? 1 : rowHeight_ >= 5 ? 5 : 10;
        for (int depth = 1; depth <= rows_; ++depth) {
            if (depth == 1 || depth % every == 0)
                painter.drawText(QRectF(0, rowTop(depth), LabelWidth - 6, rowHeight_),
                                 Qt::AlignRight | Qt::AlignVCenter, QString::number(depth));
        }
    }

    painter.setClipRect(plot_, Qt::IntersectClip);
    for (const StackBar& bar : shot_.bars) {
        const BarPlace at = place(bar);
        const QRectF& box = at.box;
        if (!region.intersects(box.toAlignedRect()))
            continue;
        painter.fillRect(box, fillOf(RunState::Handler));
        for (const StateSegment& segment : bar.segments) {
            if (segment.state == RunState::Handler)
                continue;
            // At least a column, but inside the bar, so that the bar's box holds all of it.
            const int from = x(segment.begin);
            const int to = std::max(x(segment.end), from + 1);
            painter.fillRect(QRectF(from, box.top(), to - from, box.height()) & box,
                             fillOf(segment.state));
        }
        if (at.outlined) {
            painter.setPen(QPen(QColor(StandstillColour), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(1, 1, -1, -1));
        }
        if (named(bar, box)) {
            painter.setPen(Qt::white);
            painter.drawText(box.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             nameOf(bar));
        }
    }
}

std::optional<StackPicture::Change> StackPicture::since(const StackPicture& earlier) const
{
    const int shift =
        static_cast<int>(std::clamp<long long>(now_ - earlier.now_, -1, plot_.width()));
    if (size_ != earlier.size_ || rows_ != earlier.rows_ ||
        columnNanoseconds_ != earlier.columnNanoseconds_ || shift < 0 || shift >= plot_.width())
        return std::nullopt;

    Change change{shift, {}};
    const int right = plot_.x() + plot_.width();
    // The columns since the earlier now, where bars grew, ended and began.
    const int fresh = right - shift;
    change.repaint += QRect(fresh, plot_.y(), right - fresh, plot_.height());
    if (shot_.standstill.has_value() != earlier.shot_.standstill.has_value())
        change.repaint += legend();

    const auto dirty = [&](const QRectF& box) { change.repaint += box.toAlignedRect() & plot_; };
    std::unordered_map<std::size_t, const StackBar*> before;
    before.reserve(earlier.shot_.bars.size());
    for (const StackBar& bar : earlier.shot_.bars)
        before.emplace(bar.number, &bar);
    for (const StackBar& bar : shot_.bars) {
        const BarPlace now = place(bar);
        const auto found = before.find(bar.number);
        if (found == before.end()) {
            if (now.box.left() < fresh)
                dirty(now.box);
            continue;
        }
        const StackBar& old = *found->second;
        before.erase(found);
        const BarPlace then = earlier.place(old);
        const QRectF moved = then.box.translated(-shift, 0);
        const bool sameWidth = moved.right() == now.box.right();
        // A bar drawn as it was, moved, or grown from the right edge into the fresh columns:
        // a bar keeps its right end unless it was open, when that was at the earlier now.
        const bool kept = !now.outlined && !then.outlined && moved.left() == now.box.left() &&
                          (sameWidth || named(bar, now.box) == earlier.named(old, then.box));
        if (!kept) {
            dirty(moved);
            dirty(now.box);
        }
    }
    // Those gone past the left edge leave their last pixels there.
    for (const auto& [number, old] : before)
        dirty(earlier.place(*old).box.translated(-shift, 0));
    return change;
}
