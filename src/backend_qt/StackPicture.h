// The "Call stack" window's picture of one snapshot (watch/RecentStack.h) at a given size:
// where everything goes, how it is painted, and what differs from the picture of an earlier
// snapshot.
//
// Time runs to the right, now at the right edge, and the stack grows upwards, one row per
// nesting level, the outermost at the bottom; rows shrink as the stack deepens so that a
// standstill's staircase stays in view. Each bar is coloured by its states as the replay
// tool's picture is (watch/StateColours.h), and a standstill's waiting run and holder are
// outlined.
//
// A moment is drawn in a whole pixel column on a grid fixed to the clock, not to `now`. So
// while the rows stay as they were, a later picture is an earlier one moved left by whole
// columns, except for the columns since the earlier `now` and the few bars drawn otherwise
// than moved: those outlined, those cut at the left edge, and those whose name appeared or
// went. The window moves the rest inside the window system and repaints only those.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QRegion>
#include <optional>

#include "watch/RecentStack.h"

class QPainter;

class StackPicture {
public:
    // Of the given size, in `font` at a small size, for `device`; `shot` must outlive it.
    StackPicture(QSize size, const QFont& font, const QPaintDevice* device,
                 const StackSnapshot& shot);

    // Paints what of the picture lies in `region`; the painter's own clip keeps it there.
    void paint(QPainter& painter, const QRegion& region) const;

    // The area in which the bars scroll.
    QRect plot() const { return plot_; }

    struct Change {
        int shift = 0;   // columns the earlier picture's plot moves left
        QRegion repaint; // what then differs from this picture
    };
    // How this picture follows from `earlier`, of the same size; none when it differs all over.
    std::optional<Change> since(const StackPicture& earlier) const;

private:
    struct BarPlace {
        QRectF box;    // the bar itself
        bool outlined; // it is one of a standstill's two runs; the outline stays in the box
    };

    long long column(SteadyTime time) const;
    int x(SteadyTime time) const;
    double rowTop(int depth) const;
    BarPlace place(const StackBar& bar) const;
    // Whether the bar's name is written in its `box`: only where it fits.
    bool named(const StackBar& bar, const QRectF& box) const;
    QRect legend() const;

    QSize size_;
    QFont font_;
    QFontMetrics metrics_;
    const StackSnapshot& shot_;
    QRect plot_;
    int rows_;
    double rowHeight_;
    double columnNanoseconds_;
    long long now_; // the column of the snapshot's now
};
