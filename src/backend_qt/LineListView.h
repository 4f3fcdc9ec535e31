// The list box's view: the lines of a TStrings, one row of a fixed height each, with no
// state per row. A row is found from y and the item height, and drawn by the style as an
// item view draws an item, so it looks like any Qt list. Lines are only ever added; the view
// catches up at the next pump call and repaints only what changed: the scroll bar, and a new
// row only where it is visible. Adding lines neither scrolls the view nor moves the
// selection. One row at a time is selected and current (the focus frame); the arrows,
// PgUp/PgDn and Home/End move it, the mouse picks it, the wheel and the scroll bar scroll by
// rows, and Tab leaves the list. New lines are announced to assistive technology as
// LineListAccessible says.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <tuple>

class TStrings;

// A scroll bar that repaints only when it would look different, and only what differs: at
// ten thousand rows and more, a new row moves neither the slider nor its length by a pixel.
class RowScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    bool looksChanged() const { return looks() != painted_; }
    // What differs from what the bar shows: the slider's old and new place and what lies
    // between, an arrow whose end of the range was reached or left.
    QRegion changedRegion() const;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    using Looks = std::tuple<QRect, bool, bool>; // the slider, at the top, at the end
    Looks looks() const;

    // The looks all of the bar shows.
    Looks painted_;
};

class LineListView final : public QAbstractScrollArea {
public:
    LineListView(const TStrings& lines, QWidget* parent);

    // Lines were added: the view catches up when the pump next runs.
    void linesAdded();
    void setItemHeight(int height);

    // The rows shown: the lines up to the last catch-up.
    int rowCount() const { return rows_; }
    QString text(int row) const;
    int topRow() const;
    // The row under viewport y, or -1.
    int rowAt(int y) const;
    // The row's place in the viewport, and whether any of it shows there.
    QRect rowRect(int row) const;
    bool rowShown(int row) const;

    int currentRow() const { return current_; }
    int selectedRow() const { return selected_; }
    // Makes `row` current and selected, and scrolls it into view.
    void selectRow(int row);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void catchUp();
    void updateScrollBar();
    // Rows that fit whole in the viewport, and rows that show at least in part.
    int wholeRows() const;
    int shownRows() const;
    void setCurrent(int row);
    void scrollTo(int row);
    void updateRow(int row);
    void announceAdded();

    const TStrings& lines_;
    RowScrollBar* bar_;
    int itemHeight_ = 13;
    int rows_ = 0;
    int current_ = -1;
    int selected_ = -1;
    bool catchUpPosted_ = false;
    // Set once the current row was chosen, by a key, the mouse or a focus-in.
    bool currentChosen_ = false;
    // New lines are announced at most once per AnnouncementInterval.
    QTimer announcement_;
    QElapsedTimer lastAnnouncement_;
    int announced_ = 0;
};
