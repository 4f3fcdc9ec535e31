// The "Call stack" window's picture of one snapshot (watch/RecentStack.h) at a given size:
// where everything goes, how it is painted, and what differs from the picture of an earlier
// snapshot.
//
// Time runs to the right, now at the right edge, and the stack grows upwards, one row per
// nesting level, the outermost at the bottom; rows shrink as the stack deepens so that a
// standstill's staircase stays in view. Each bar is coloured by its states as the replay
// tool's picture is (watch/StateColours.h). Above the legend is room for the window's line of
// text (textLine()), which the window writes itself.
//
// In a standstill the run holding each flag that a run above waits for is outlined in red and
// labelled "Timer1's run holds Function1", the lowest run waiting for it outlined dashed and
// labelled "Timer2's run waits for Function1". The levels above the standstill's waiting run, where
// every later tick stacks one more waiting run, are folded into one row, labelled with their levels
// and how many runs wait there, so that the rows that matter keep their height however long the
// standstill lasts. Labels sit at the bars' right ends, or before a bar shorter than they are,
// at a readable size even where a row is thinner than they are, moved up off each other, with
// a leader line to their bar when off it.
//
// Under the plot, on its time axis, the queue lane shows what waited in the GUI thread's
// queue: each entry from the moment it began to wait to the moment a loop took it, marked
// there, in the replay tool's colours, named where it fits ("Close() click", "quit request",
// "Timer1 tick, due 2.3 s ago"), and an entry still waiting always, in a box of its own before
// its bar where the bar is too short; entries waiting at once take sub-rows of their own. Input
// and the quit request always show, in the lane, its rows and the line of text, as a sliver
// where they were taken at once; a tick once it has waited a column's time, so that the
// ticks a pumping loop takes within milliseconds do not flood it.
//
// A moment is drawn in a whole pixel column on a grid fixed to the clock, not to `now`. So
// while the rows stay as they were, a later picture is an earlier one moved left by whole
// columns, except for the columns since the earlier `now` and the few things drawn otherwise
// than moved: the marked bars, the labels, bars cut at the left edge, those whose name
// appeared or went, and the folded row's level numbers. The window moves the rest inside the
// window system and repaints only those.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QRegion>
#include <QString>
#include <optional>
#include <vector>

#include "watch/RecentStack.h"

class QPainter;

class StackPicture {
public:
    // Of the given size, in `font` at a small size, for `device`; `shot` must outlive it.
    StackPicture(QSize size, const QFont& font, const QPaintDevice* device,
                 const StackSnapshot& shot);

    // The window's line of text: what the stack does now, then what the lane shows waiting.
    QString text() const { return text_; }
    // Where the window's line of text goes, as many lines high as its words take at this
    // width (two to four); the picture leaves it blank.
    QRect textLine() const { return textLine_; }

    // Paints what of the picture lies in `region`; the painter's own clip keeps it there.
    void paint(QPainter& painter, const QRegion& region) const;

    // The area in which the bars scroll.
    QRect plot() const { return plot_; }
    // The queue lane's, under it.
    QRect lane() const { return lane_; }
    // Both, and the gap between: what moves as time goes on.
    QRect scrolled() const { return plot_.united(lane_); }

    enum class Mark { None, Holds, Waits, Folded };
    struct Label {
        QString text; // "Timer1's run holds Function1", "levels 6–21: 8 more runs wait"
        Mark mark;    // how it and its bar are drawn
        QRectF box;   // where it is written
        QPointF bar;  // the point of its bar it points at, when it is moved off the bar
        bool led;     // moved off its bar: a leader line joins them
    };
    // The labels written over the plot, lowest row first.
    const std::vector<Label>& labels() const { return labels_; }

    // One line a row, from the bottom: what is on the stack at that level now, named as the
    // picture names it, with its mark; the folded row as one line.
    std::vector<QString> rowTexts() const;
    // Where row `row` (1: the bottom one) lies.
    QRect rowPlace(int row) const;
    // One line for each entry drawn in the queue lane, in the order they began to wait, and
    // where it lies: "Queue: Close() click, waited 0.8 s, taken".
    struct LaneRow {
        QString text;
        QRect place;
    };
    std::vector<LaneRow> laneRows() const;

    struct Change {
        int shift = 0;   // columns the earlier picture's plot moves left
        QRegion repaint; // what then differs from this picture
    };
    // How this picture follows from `earlier`, of the same size; none when it differs all over.
    std::optional<Change> since(const StackPicture& earlier) const;

private:
    struct BarPlace {
        QRectF box; // the bar itself
        Mark mark;  // the outline drawn inside the box, if any
    };
    struct LaneItem {
        const QueueItem* item;
        QRectF box;
        QString name;   // written inside its box where it fits, or, still waiting, before it
        QRectF nameBox; // where it is written; empty: nowhere
        bool waiting;   // still, at the snapshot's moment

        // All it paints.
        QRectF extent() const { return box.united(nameBox); }
    };

    long long column(SteadyTime time) const;
    int x(SteadyTime time) const;
    int rowOf(int depth) const;
    double rowTop(int row) const;
    BarPlace place(const StackBar& bar) const;
    Mark markOf(const StackBar& bar) const;
    // Whether the bar's name is written in its `box`: only where it fits.
    bool named(const StackBar& bar, const QRectF& box) const;
    QString levelText(int row) const;
    QRect levelColumn() const;
    QRectF extent(const Label& label) const;
    std::vector<std::pair<const QueueItem*, bool>> shownEntries() const;
    void placeLabels();
    void placeLane();
    void paintLane(QPainter& painter, const QRegion& region) const;
    void paintLegend(QPainter& painter) const;
    void paintLabel(QPainter& painter, const Label& label) const;

    QSize size_;
    QFont font_;
    QFontMetrics metrics_;
    const StackSnapshot& shot_;
    SteadyTime columnTime_; // of one column of the plot
    // What the lane shows, in the order it began to wait, with whether each entry still waits.
    std::vector<std::pair<const QueueItem*, bool>> shown_;
    QString text_;
    QRect textLine_;
    QRect legend_; // its rows wrapped at the width there is
    QRect plot_;
    QRect lane_;
    int foldFrom_ = 0; // the lowest folded level; 0: none folded
    int rows_;
    double rowHeight_;
    double columnNanoseconds_; // columnTime_, for the arithmetic of columns
    long long now_;            // the column of the snapshot's now
    std::vector<Label> labels_;
    std::vector<LaneItem> laneItems_; // in the order they began to wait
};
