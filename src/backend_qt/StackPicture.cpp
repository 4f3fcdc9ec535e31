#include "StackPicture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "watch/QueueSummary.h"
#include "watch/StackSummary.h"
#include "watch/StateColours.h"

namespace {

constexpr int Margin = 8;
constexpr int TextLineTop = 4;
// The window's line of text keeps room for two lines at the least, as many as its words take
// at the width there is, up to four.
constexpr int LeastTextLines = 2;
constexpr int MostTextLines = 4;
constexpr int LegendRow = 18;
constexpr int AxisHeight = 20;
// The queue lane: sub-rows for entries waiting at once, under a gap below the plot.
constexpr int LaneRows = 3;
constexpr int LaneRowHeight = 14;
constexpr int LaneGap = 4;
constexpr int LevelWidth = 50;
constexpr int SmallPixels = 12;
constexpr double MaxRowHeight = 22;
// Thin rows still keep a gap, so that each level stays a row of its own.
constexpr double MinRowHeight = 4;
// Between labels moved up off each other.
constexpr double LabelGap = 2;
// The shortest leader line from a label to its bar.
constexpr double LeaderLength = 12;

const QColor Background("#ffffff");
const QColor PlotBackground("#f6f7f9");
const QColor Ink("#1d2630");
const QColor Grey("#46525e");

QColor fillOf(RunState state)
{
    return QColor(colourOf(state).fill);
}

QColor fillOf(QueueShade shade)
{
    return QColor(colourOf(shade).fill);
}

// Ink on the light shade, white on the others.
QColor textOn(QueueShade shade)
{
    return shade == QueueShade::Tick ? QColor("#1d2630") : QColor(Qt::white);
}

// "2.3 s"
QString secondsOf(SteadyTime time)
{
    return QString::number(std::chrono::duration<double>(time).count(), 'f', 1) + " s";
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

QPen markPen(StackPicture::Mark mark, double width)
{
    if (mark == StackPicture::Mark::Folded)
        return QPen(Grey, 1);
    QPen pen(QColor(StandstillColour), width);
    if (mark == StackPicture::Mark::Waits) {
        pen.setDashPattern({3, 3});
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

// The lowest level folded: those above the standstill's waiting run, when more than one is.
int foldFromOf(const StackSnapshot& shot)
{
    if (!shot.standstill)
        return 0;
    for (const StackBar& bar : shot.bars) {
        if (bar.number == shot.standstill->waiting)
            return shot.depth > bar.depth + 1 ? bar.depth + 1 : 0;
    }
    return 0;
}

// The height of the window's line of text, in its own `font`, at `width`.
int textLineHeight(const QString& text, const QFont& font, const QPaintDevice* device, int width)
{
    const QFontMetrics metrics(font, device);
    const int lines =
        metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height() /
        std::max(metrics.lineSpacing(), 1);
    return std::clamp(lines, LeastTextLines, MostTextLines) * metrics.lineSpacing();
}

// The legend's entries: the states' colours in a row of their own, then the marks, then the
// queue lane's shades, each group wrapped where the width ends.
const RunState LegendStates[] = {RunState::Handler, RunState::Waiting, RunState::Computing,
                                 RunState::Calling, RunState::InPumpCall};
const std::pair<StackPicture::Mark, const char*> LegendMarks[] = {
    {StackPicture::Mark::Holds, "holds a flag a run above waits for"},
    {StackPicture::Mark::Waits, "waits for that flag"},
    {StackPicture::Mark::Folded, "levels folded into one row"}};

const QueueShade LegendShades[] = {QueueShade::Input, QueueShade::Quit, QueueShade::Tick,
                                   QueueShade::Held};

// Lays the legend out at `width`, from `top`: `place` is given each entry's index (the states
// first) and its top left corner. Returns the number of rows.
template <class Place>
int layOutLegend(const QFontMetrics& metrics, int width, int top, Place place)
{
    int rows = 0;
    int at = Margin;
    const auto entry = [&](int index, const QString& label, bool newGroup) {
        const int advance = 16 + metrics.horizontalAdvance(label) + 10;
        if (newGroup || (at > Margin && at + advance - 10 > width - Margin)) {
            ++rows;
            at = Margin;
        }
        place(index, QPoint(at, top + (rows - 1) * LegendRow + 3));
        at += advance;
    };
    const auto states = static_cast<int>(std::size(LegendStates));
    for (int index = 0; index < states; ++index)
        entry(index, colourOf(LegendStates[index]).label, index == 0);
    const auto marks = static_cast<int>(std::size(LegendMarks));
    for (int index = 0; index < marks; ++index)
        entry(states + index, LegendMarks[index].second, index == 0);
    for (int index = 0; index < static_cast<int>(std::size(LegendShades)); ++index)
        entry(states + marks + index, colourOf(LegendShades[index]).label, index == 0);
    return rows;
}

// What the stack does now, then what of the queue is shown waiting, in the order a loop
// takes it.
QString textOf(const StackSnapshot& shot,
               const std::vector<std::pair<const QueueItem*, bool>>& shown)
{
    std::vector<const QueueItem*> waiting;
    for (const auto& [item, stillWaiting] : shown) {
        if (stillWaiting)
            waiting.push_back(item);
    }
    std::sort(waiting.begin(), waiting.end(),
              [](const QueueItem* a, const QueueItem* b) { return takenBefore(*a, *b); });
    const std::string queue = describeQueue(waiting, shot.now);
    return QString::fromStdString(describeStack(shot) + (queue.empty() ? "" : " " + queue));
}

} // namespace

StackPicture::StackPicture(QSize size, const QFont& font, const QPaintDevice* device,
                           const StackSnapshot& shot)
    : size_(size), font_(smallFont(font)), metrics_(font_, device), shot_(shot),
      columnTime_(std::max(shot.span, SteadyTime(1)) /
                  std::max(size.width() - LevelWidth - Margin, 1)),
      shown_(shownEntries()), text_(textOf(shot, shown_)),
      textLine_(Margin, TextLineTop, std::max(size.width() - 2 * Margin, 1),
                textLineHeight(text_, font, device, std::max(size.width() - 2 * Margin, 1))),
      legend_(0, textLine_.bottom() + 3, size.width(),
              LegendRow *
                  layOutLegend(metrics_, size.width(), textLine_.bottom() + 3, [](int, QPoint) {})),
      plot_(LevelWidth, legend_.bottom() + 5, std::max(size.width() - LevelWidth - Margin, 1),
            std::max(size.height() - legend_.bottom() - 5 - LaneGap - LaneRows * LaneRowHeight -
                         AxisHeight,
                     1)),
      lane_(plot_.x(), plot_.bottom() + 1 + LaneGap, plot_.width(), LaneRows * LaneRowHeight),
      foldFrom_(foldFromOf(shot)), rows_(foldFrom_ > 0 ? foldFrom_ : std::max(shot.depth, 1)),
      rowHeight_(
          std::clamp(static_cast<double>(plot_.height()) / rows_, MinRowHeight, MaxRowHeight)),
      columnNanoseconds_(static_cast<double>(std::max(shot.span.count(), SteadyTime::rep{1})) /
                         plot_.width()),
      now_(column(shot.now))
{
    placeLabels();
    placeLane();
}

std::vector<std::pair<const QueueItem*, bool>> StackPicture::shownEntries() const
{
    const std::size_t waiting = std::min(shot_.waiting, shot_.queue.size());
    std::vector<std::pair<const QueueItem*, bool>> items;
    for (std::size_t i = 0; i < shot_.queue.size(); ++i) {
        const QueueItem& item = shot_.queue[i];
        if (item.kind != QueueItem::Kind::Tick || item.end - item.since >= columnTime_)
            items.emplace_back(&item, i >= shot_.queue.size() - waiting);
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.first->since != b.first->since ? a.first->since < b.first->since
                                                : a.first->number < b.first->number;
    });
    return items;
}

void StackPicture::placeLane()
{
    // Each sub-row's right end so far; an entry takes the lowest one it does not overlap, or,
    // with all of them taken, the one that ends first.
    int ends[LaneRows];
    std::fill(std::begin(ends), std::end(ends), std::numeric_limits<int>::min());
    for (const auto& [item, stillWaiting] : shown_) {
        const int left = x(item->since);
        // Input taken at once shows as a sliver, its taken mark.
        const int right = std::max(x(item->end), left + 2);
        int row = 0;
        while (row < LaneRows && ends[row] >= left)
            ++row;
        if (row == LaneRows)
            row = static_cast<int>(std::min_element(std::begin(ends), std::end(ends)) -
                                   std::begin(ends));
        ends[row] = right;
        const QRectF box(left, lane_.y() + row * LaneRowHeight + 1, right - left,
                         LaneRowHeight - 2);
        const QString name = QString::fromStdString(laneName(*item, stillWaiting, shot_.now));
        const double width = metrics_.horizontalAdvance(name) + 6;
        QRectF nameBox;
        if (box.width() > width)
            nameBox = box.adjusted(3, 0, 0, 0);
        else if (stillWaiting)
            // Before its bar, where there is room, else over the bar's start.
            nameBox =
                QRectF(std::max(std::min(box.left() - 2, box.right()) - width, double(lane_.x())),
                       box.top(), width, box.height());
        laneItems_.push_back({item, box, name, nameBox, stillWaiting});
    }
}

std::vector<StackPicture::LaneRow> StackPicture::laneRows() const
{
    std::vector<LaneRow> rows;
    for (const LaneItem& placed : laneItems_) {
        const QueueItem& item = *placed.item;
        QString text = "Queue: " + QString::fromStdString(item.name);
        if (placed.waiting)
            text += shadeOf(item, shot_.now) == QueueShade::Held ? ", held" : ", waiting";
        else
            text += ", waited " + secondsOf(item.end - item.since) +
                    (item.ending == QueueItem::Ending::Dropped ? ", dropped" : ", taken");
        rows.push_back({text, placed.box.toAlignedRect() & lane_});
    }
    return rows;
}

void StackPicture::paintLane(QPainter& painter, const QRegion& region) const
{
    for (const LaneItem& placed : laneItems_) {
        const QueueItem& item = *placed.item;
        const QRectF& box = placed.box;
        if (!region.intersects(placed.extent().toAlignedRect()))
            continue;
        const QueueShade shade = shadeOf(item, shot_.now);
        painter.fillRect(box, fillOf(shade));
        // A held tick was due before the stack guard held it.
        if (shade == QueueShade::Held && *item.heldSince > item.since)
            painter.fillRect(
                QRectF(box.left(), box.top(), x(*item.heldSince) - box.left(), box.height()) & box,
                fillOf(QueueShade::Tick));
        if (!placed.waiting) {
            // The moment it was taken; a dropped entry ends hollow.
            const QRectF end(box.right() - 2, box.top(), 2, box.height());
            if (item.ending == QueueItem::Ending::Dropped)
                painter.fillRect(end, Background);
            else
                painter.fillRect(end, Ink);
        }
        if (placed.nameBox.isEmpty())
            continue;
        if (box.contains(placed.nameBox)) {
            painter.setPen(textOn(shade));
            painter.drawText(placed.nameBox, Qt::AlignLeft | Qt::AlignVCenter, placed.name);
            continue;
        }
        // Over what waited earlier in its sub-row, outlined in its shade.
        painter.fillRect(placed.nameBox, Background);
        painter.setPen(QPen(fillOf(shade), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(placed.nameBox.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(Ink);
        painter.drawText(placed.nameBox, Qt::AlignCenter, placed.name);
    }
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

int StackPicture::rowOf(int depth) const
{
    return foldFrom_ > 0 ? std::min(depth, foldFrom_) : depth;
}

double StackPicture::rowTop(int row) const
{
    return plot_.y() + plot_.height() - row * rowHeight_;
}

QRect StackPicture::levelColumn() const
{
    // Deep stacks' level numbers may reach above the plot.
    return QRect(0, 0, LevelWidth, size_.height());
}

StackPicture::Mark StackPicture::markOf(const StackBar& bar) const
{
    for (const FlagHold& hold : shot_.flags) {
        if (!hold.waiter)
            continue;
        if (bar.number == hold.holder)
            return Mark::Holds;
        if (bar.number == *hold.waiter)
            return foldFrom_ > 0 && bar.depth >= foldFrom_ ? Mark::None : Mark::Waits;
    }
    return Mark::None;
}

StackPicture::BarPlace StackPicture::place(const StackBar& bar) const
{
    const double gap = rowHeight_ >= 8 ? 1 : 0.5;
    const int left = x(bar.begin);
    const int right = std::max(x(bar.end), left + 2);
    const double top = rowTop(rowOf(bar.depth)) + gap;
    const double height = rowHeight_ - 2 * gap;
    return {QRectF(left, top, right - left, height), markOf(bar)};
}

bool StackPicture::named(const StackBar& bar, const QRectF& box) const
{
    // The folded row's bars overlap; its label tells what they are.
    if (foldFrom_ > 0 && bar.depth >= foldFrom_)
        return false;
    return box.height() >= 10 && box.width() > metrics_.horizontalAdvance(nameOf(bar)) + 8;
}

QString StackPicture::levelText(int row) const
{
    if (foldFrom_ > 0 && row == foldFrom_)
        return QString("%1\u2013%2").arg(foldFrom_).arg(shot_.depth);
    return QString::number(row);
}

void StackPicture::placeLabels()
{
    struct Wanted {
        int row;
        QString text;
        Mark mark;
        QRectF bar;
    };
    std::vector<Wanted> wanted;
    QString foldedWaiters;
    for (const FlagHold& hold : shot_.flags) {
        const StackBar* holder = shot_.barOnStack(hold.holder);
        const StackBar* waiter = hold.waiter ? shot_.barOnStack(*hold.waiter) : nullptr;
        if (holder == nullptr || waiter == nullptr)
            continue;
        const QString flag = QString::fromStdString(hold.flag);
        wanted.push_back({rowOf(holder->depth),
                          QString::fromStdString(runOf(*holder)) + " holds " + flag, Mark::Holds,
                          place(*holder).box});
        if (foldFrom_ > 0 && waiter->depth >= foldFrom_)
            foldedWaiters += QString("; level %1 waits for %2").arg(waiter->depth).arg(flag);
        else
            wanted.push_back({rowOf(waiter->depth),
                              QString::fromStdString(runOf(*waiter)) + " waits for " + flag,
                              Mark::Waits, place(*waiter).box});
    }
    if (foldFrom_ > 0) {
        int waiting = 0;
        for (const StackBar& bar : shot_.bars)
            waiting += bar.routine && !bar.started && bar.depth >= foldFrom_ &&
                       shot_.barOnStack(bar.number) != nullptr;
        const QString runs =
            waiting == 1 ? "1 more run waits" : QString("%1 more runs wait").arg(waiting);
        const QRectF row(plot_.x(), rowTop(foldFrom_), plot_.width(), rowHeight_);
        wanted.push_back({foldFrom_,
                          QString("levels %1: %2").arg(levelText(foldFrom_), runs) + foldedWaiters,
                          Mark::Folded, row});
    }
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Wanted& a, const Wanted& b) { return a.row < b.row; });

    const double height = metrics_.height() + 4;
    double ceiling = plot_.y() + plot_.height(); // the top of the label below
    for (const Wanted& want : wanted) {
        const double width = metrics_.horizontalAdvance(want.text) + 10;
        const double middle = want.bar.center().y();
        // At the bar's right end, over the bar; a bar shorter than its label, with room left of
        // it, keeps its outline in view with the label before it.
        const bool before = want.bar.width() < width + LeaderLength &&
                            want.bar.left() - plot_.x() > width + 2 * LeaderLength;
        const double right =
            before ? want.bar.left() - LeaderLength
                   : std::min(want.bar.right(), double(plot_.x() + plot_.width())) - 3;
        const double left = std::max(right - width, double(plot_.x() + 2));
        double top = std::min(middle - height / 2, ceiling - LabelGap - height);
        top = std::max(top, double(plot_.y() + 1));
        ceiling = top;
        const QRectF box(left, top, width, height);
        const QPointF bar(before ? want.bar.left() : box.center().x(), middle);
        labels_.push_back({want.text, want.mark, box, bar, !box.contains(bar)});
    }
}

QRectF StackPicture::extent(const Label& label) const
{
    QRectF area = label.box;
    if (label.led)
        area |= QRectF(label.bar, label.box.center()).normalized();
    return area.adjusted(-2, -2, 2, 2);
}

std::vector<QString> StackPicture::rowTexts() const
{
    std::vector<QString> rows;
    const std::size_t count = std::min(shot_.onStack, shot_.bars.size());
    const auto stack = shot_.bars.end() - static_cast<std::ptrdiff_t>(count);
    for (int row = 1; row <= rows_; ++row) {
        if (foldFrom_ > 0 && row == foldFrom_) {
            const auto folded = std::find_if(labels_.begin(), labels_.end(),
                                             [](const Label& l) { return l.mark == Mark::Folded; });
            QString text = folded->text;
            text[0] = text[0].toUpper();
            rows.push_back(text);
            continue;
        }
        const QString level = QString("Level %1: ").arg(row);
        const auto bar = std::find_if(stack, shot_.bars.end(),
                                      [&](const StackBar& bar) { return bar.depth == row; });
        if (bar == shot_.bars.end()) {
            rows.push_back(level + "nothing now");
            continue;
        }
        const std::string state =
            bar->segments.empty() ? stateName(RunState::Handler) : stateName(bar->segments.back());
        QString text = level + QString::fromStdString(bar->name);
        if (bar->routine)
            text += ", " + QString::fromStdString(runOf(*bar));
        text += ", " + QString::fromStdString(state);
        for (const FlagHold& hold : shot_.flags) {
            if (hold.waiter && bar->number == hold.holder)
                text += ", holds " + QString::fromStdString(hold.flag);
            else if (hold.waiter && bar->number == *hold.waiter)
                text += ", waits for " + QString::fromStdString(hold.flag);
        }
        rows.push_back(text);
    }
    return rows;
}

QRect StackPicture::rowPlace(int row) const
{
    return QRectF(plot_.x(), rowTop(row), plot_.width(), rowHeight_).toAlignedRect() & plot_;
}

void StackPicture::paintLegend(QPainter& painter) const
{
    layOutLegend(metrics_, size_.width(), legend_.top(), [&](int index, QPoint at) {
        const auto states = static_cast<int>(std::size(LegendStates));
        const auto marks = static_cast<int>(std::size(LegendMarks));
        QString label;
        if (index < states) {
            const RunState state = LegendStates[index];
            painter.fillRect(at.x(), at.y(), 12, 12, fillOf(state));
            label = colourOf(state).label;
        } else if (index >= states + marks) {
            const QueueShade shade = LegendShades[index - states - marks];
            painter.fillRect(at.x(), at.y(), 12, 12, fillOf(shade));
            label = colourOf(shade).label;
        } else {
            const auto& [mark, text] = LegendMarks[index - states];
            painter.setPen(markPen(mark, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(at.x() + 1, at.y() + 1, 11, 11));
            label = text;
        }
        painter.setPen(Ink);
        painter.drawText(at.x() + 16, at.y() + 11, label);
    });
}

void StackPicture::paintLabel(QPainter& painter, const Label& label) const
{
    if (label.led) {
        painter.setPen(QPen(Ink, 1));
        // From the edge of the label nearest the bar.
        const QPointF from(std::clamp(label.bar.x(), label.box.left(), label.box.right()),
                           std::clamp(label.bar.y(), label.box.top(), label.box.bottom()));
        painter.drawLine(from, label.bar);
        painter.setBrush(Ink);
        painter.drawEllipse(label.bar, 2, 2);
    }
    painter.setPen(markPen(label.mark, 1.5));
    painter.setBrush(Qt::white);
    painter.drawRect(label.box);
    painter.setPen(Ink);
    painter.drawText(label.box, Qt::AlignCenter, label.text);
}

void StackPicture::paint(QPainter& painter, const QRegion& region) const
{
    painter.fillRect(QRect(QPoint(), size_), Background);
    painter.setFont(font_);

    // The legend, in the replay tool's colours.
    if (region.intersects(legend_))
        paintLegend(painter);

    painter.fillRect(plot_, PlotBackground);
    painter.fillRect(lane_, PlotBackground);
    const QRect axis(0, lane_.bottom() + 1, size_.width(), AxisHeight);
    painter.setPen(Grey);
    // The time axis: now at the right edge, a mark every second.
    if (region.intersects(axis)) {
        const double right = plot_.x() + plot_.width();
        const double bottom = lane_.y() + lane_.height();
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
    if (region.intersects(levelColumn())) {
        const int every = rowHeight_ >= 12 ? 1 : rowHeight_ >= 5 ? 5 : 10;
        for (int row = 1; row <= rows_; ++row) {
            if (row == 1 || row % every == 0 || row == foldFrom_)
                painter.drawText(QRectF(0, rowTop(row), LevelWidth - 6, rowHeight_),
                                 Qt::AlignRight | Qt::AlignVCenter, levelText(row));
        }
        painter.drawText(QRectF(0, lane_.y(), LevelWidth - 6, LaneRowHeight),
                         Qt::AlignRight | Qt::AlignVCenter, "queue");
    }
    painter.save();
    painter.setClipRect(lane_, Qt::IntersectClip);
    paintLane(painter, region);
    painter.restore();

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
        if (at.mark != Mark::None) {
            painter.setPen(markPen(at.mark, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(1, 1, -1, -1));
        }
        // A marked bar is named by its label.
        if (at.mark == Mark::None && named(bar, box)) {
            painter.setPen(Qt::white);
            painter.drawText(box.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             nameOf(bar));
        }
    }
    for (const Label& label : labels_) {
        if (region.intersects(extent(label).toAlignedRect()))
            paintLabel(painter, label);
    }
}

std::optional<StackPicture::Change> StackPicture::since(const StackPicture& earlier) const
{
    const int shift =
        static_cast<int>(std::clamp<long long>(now_ - earlier.now_, -1, plot_.width()));
    if (size_ != earlier.size_ || plot_ != earlier.plot_ || rows_ != earlier.rows_ ||
        foldFrom_ != earlier.foldFrom_ || columnNanoseconds_ != earlier.columnNanoseconds_ ||
        shift < 0 || shift >= plot_.width())
        return std::nullopt;

    Change change{shift, {}};
    const int right = plot_.x() + plot_.width();
    // The columns since the earlier now, where bars grew, ended and began.
    const int fresh = right - shift;
    change.repaint += QRect(fresh, plot_.y(), right - fresh, scrolled().height());
    // The folded row's levels reach higher as the stack grows.
    if (foldFrom_ > 0 && levelText(foldFrom_) != earlier.levelText(foldFrom_))
        change.repaint += QRectF(0, rowTop(foldFrom_), LevelWidth, rowHeight_).toAlignedRect();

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
        const bool kept = now.mark == Mark::None && then.mark == Mark::None &&
                          moved.left() == now.box.left() &&
                          (sameWidth || named(bar, now.box) == earlier.named(old, then.box));
        if (!kept) {
            dirty(moved);
            dirty(now.box);
        }
    }
    // Those gone past the left edge leave their last pixels there.
    for (const auto& [number, old] : before)
        dirty(earlier.place(*old).box.translated(-shift, 0));
    // The lane's entries likewise; a waiting one is drawn afresh, as its name tells its age.
    const auto dirtyLane = [&](const QRectF& box) {
        change.repaint += box.toAlignedRect() & lane_;
    };
    std::unordered_map<std::size_t, const LaneItem*> waitedBefore;
    for (const LaneItem& placed : earlier.laneItems_)
        waitedBefore.emplace(placed.item->number, &placed);
    for (const LaneItem& placed : laneItems_) {
        const auto found = waitedBefore.find(placed.item->number);
        if (found == waitedBefore.end()) {
            dirtyLane(placed.extent());
            continue;
        }
        const LaneItem& old = *found->second;
        waitedBefore.erase(found);
        const QRectF moved = old.box.translated(-shift, 0);
        if (placed.waiting || old.waiting || moved != placed.box ||
            old.nameBox.translated(-shift, 0) != placed.nameBox || old.name != placed.name) {
            dirtyLane(old.extent().translated(-shift, 0));
            dirtyLane(placed.extent());
        }
    }
    for (const auto& [number, old] : waitedBefore)
        dirtyLane(old->extent().translated(-shift, 0));
    // Labels stay at their bars' right ends, where the open ones grow: each is drawn afresh.
    for (const Label& label : earlier.labels_)
        dirty(earlier.extent(label).translated(-shift, 0));
    for (const Label& label : labels_)
        dirty(extent(label));
    return change;
}
