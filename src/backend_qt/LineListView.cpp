/*
 * Draws and steers a list of text lines whose rows exist only as numbers. Added lines reach the
 * view in two steps: linesAdded posts one event, and catchUp, run when that event arrives, takes
 * the new count into rows_, adjusts the scroll bar, repaints what shows and sees to the
 * announcement. Painting, hit testing and keys work from rows_, not from the live line count, so
 * they agree with the scroll range between catch-ups. Keys and mouse both end in selectRow, which
 * moves the selection and the current row together. The scroll bar's value is the top row's
 * number, which ties rows to pixels throughout.
 */
#include "LineListView.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <limits>

#include "LineListAccessible.h"
#include "QtPeer.h"
#include "text/TStrings.h"

namespace {

// Registered at run time, so it is no compile-time constant and cannot be a case label; event()
// compares it with an if.
const QEvent::Type CatchUpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

RowScrollBar::Looks RowScrollBar::looks() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() == minimum(), value() == maximum()};
}

QRegion RowScrollBar::changedRegion() const
{
    const Looks now = looks();
    if (now == painted_)
        return {};
    QStyleOptionSlider option;
    initStyleOption(&option);
    const auto part = [&](QStyle::SubControl control) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    };
    // The style draws the slider's frame a pixel past the slider's rectangle along the bar:
    // without that margin, each old edge would stay in the trough.
    constexpr int FrameMargin = 2;
    // The union of two rectangles is the box around both: a slider moving from y 20-39 to 60-79
    // gives 20-79, widened by the margin to 18-81 and cut to the bar.
    QRegion changed;
    if (std::get<0>(now) != std::get<0>(painted_))
        changed = (std::get<0>(now) | std::get<0>(painted_))
                      .adjusted(0, -FrameMargin, 0, FrameMargin)
                      .intersected(rect());
    if (std::get<1>(now) != std::get<1>(painted_))
        changed |= part(QStyle::SC_ScrollBarSubLine);
    if (std::get<2>(now) != std::get<2>(painted_))
        changed |= part(QStyle::SC_ScrollBarAddLine);
    return changed;
}

void RowScrollBar::sliderChange(SliderChange change)
{
    // A changed value or step takes the base's full update. A changed range must not reach the
    // base, which would repaint the whole bar for each batch of lines.
    if (change != SliderRangeChange) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Only what a longer range changed: most often nothing at all.
    if (const QRegion changed = changedRegion(); !changed.isEmpty())
        update(changed);
}

void RowScrollBar::paintEvent(QPaintEvent* event)
{
    // A paint that leaves out some of what changed (a hover's, an exposed strip's) leaves the
    // looks before there: all that changed is painted again.
    const QRegion changed = changedRegion();
    QScrollBar::paintEvent(event);
    // painted_ may move on only when this paint covered every changed part; otherwise the next
    // comparison would miss what is still old on screen.
    if ((changed - event->region()).isEmpty())
        painted_ = looks();
    else
        update(changed);
}

LineListView::LineListView(const TStrings& lines, QWidget* parent)
    : QAbstractScrollArea(parent), lines_(lines), bar_(new RowScrollBar(Qt::Vertical, this))
{
    installLineListAccessibility();
    // Must come before the verticalScrollBar() calls below, so that they set up this bar and not
    // the one the area made for itself.
    setVerticalScrollBar(bar_);
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setSingleStep(1);
    announcement_.setSingleShot(true);
    QObject::connect(&announcement_, &QTimer::timeout, this, [this] { announceAdded(); });
}

void LineListView::linesAdded()
{
    // One posted event per batch of lines, so an add costs a comparison and the widget's work
    // waits for the pump.
    if (catchUpPosted_)
        return;
    // Stays set until catchUp runs, so further lines join the event already queued.
    catchUpPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(CatchUpEvent));
}

void LineListView::setItemHeight(int height)
{
    // Keeps itemHeight_ above zero, which the divisions by it in this class rely on.
    if (height == itemHeight_ || height <= 0)
        return;
    itemHeight_ = height;
    updateScrollBar();
    viewport()->update();
}

QString LineListView::text(int row) const
{
    return toQString(lines_[row]);
}

int LineListView::topRow() const
{
    return verticalScrollBar()->value();
}

int LineListView::rowAt(int y) const
{
    // Integer division rounds toward zero, so y = -5 would otherwise give the top row instead of
    // none.
    if (y < 0)
        return -1;
    const long long row = topRow() + static_cast<long long>(y / itemHeight_);
    return row < rows_ ? static_cast<int>(row) : -1;
}

QRect LineListView::rowRect(int row) const
{
    // Rows above the top get a negative y: row 3 with top row 5 and height 13 lies at -26.
    return {0, (row - topRow()) * itemHeight_, viewport()->width(), itemHeight_};
}

bool LineListView::rowShown(int row) const
{
    const int top = topRow();
    return row >= top && row < top + shownRows();
}

int LineListView::wholeRows() const
{
    // At least one, so that paging still moves and scrollTo still works in a viewport lower than a
    // row. A height of 100 with rows of 13 holds 7 whole rows.
    return std::max(1, viewport()->height() / itemHeight_);
}

int LineListView::shownRows() const
{
    // Rounds up to count a row cut off at the bottom: 100 with rows of 13 gives 112 / 13 = 8.
    return (viewport()->height() + itemHeight_ - 1) / itemHeight_;
}

void LineListView::selectRow(int row)
{
    if (row < 0 || row >= rows_)
        return;
    const int before = selected_;
    selected_ = row;
    // before may be -1, which updateRow passes over because no top row is below 0.
    updateRow(before);
    setCurrent(row);
    // setCurrent may have scrolled, so this update uses the row's new place.
    updateRow(row);
    if (before != row && QAccessible::isActive())
        announceLineSelected(*this, row);
}

void LineListView::setCurrent(int row)
{
    currentChosen_ = true;
    const int before = current_;
    current_ = row;
    updateRow(before);
    updateRow(row);
    scrollTo(row);
    if (before != row && hasFocus() && QAccessible::isActive())
        announceLineFocused(*this, row);
}

void LineListView::scrollTo(int row)
{
    const int top = topRow();
    // Scrolls no further than needed: with top row 10 and 7 whole rows, row 20 sets the top to 14,
    // so rows 14 to 20 show.
    if (row < top)
        verticalScrollBar()->setValue(row);
    else if (row >= top + wholeRows())
        verticalScrollBar()->setValue(row - wholeRows() + 1);
}

void LineListView::updateRow(int row)
{
    if (rowShown(row))
        viewport()->update(rowRect(row));
}

void LineListView::updateScrollBar()
{
    // Scrolled by whole rows, as an item view scrolls per item: the last position shows the
    // last row whole at the bottom.
    const int whole = std::min(rows_, wholeRows());
    QScrollBar& bar = *verticalScrollBar();
    bar.setPageStep(std::max(1, whole));
    // 100 rows with 7 whole ones give 0 to 93; when all rows fit, the range is 0 to 0.
    bar.setRange(0, rows_ - whole);
}

void LineListView::catchUp()
{
    // Cleared first, so lines added from here on post an event of their own.
    catchUpPosted_ = false;
    const int count = lines_.Count();
    if (count <= rows_)
        return;
    const int before = rows_;
    rows_ = count;
    // Needs the new rows_, and comes before topRow() is read for the repaint below.
    updateScrollBar();
    const int top = topRow();
    const int from = std::max(before, top);
    // Going from 98 to 103 rows with top row 95 and 8 shown, rows 98 to 102 are painted from y 39.
    // With top row 0, from is 98 and to is 8, so no row is.
    const int to = std::min(count, top + shownRows());
    // Painted now, in this pump call: a repaint requested from inside the posted events would
    // wait for the next one. Painting the rows paints the scroll bar too if it changed.
    if (from < to)
        viewport()->repaint(0, (from - top) * itemHeight_, viewport()->width(),
                            (to - from) * itemHeight_);
    else if (bar_->isVisible() && bar_->looksChanged())
        bar_->repaint(bar_->changedRegion());
    // A running timer will announce these rows too, since announceAdded goes by rows_ at the time
    // it fires.
    if (QAccessible::isActive() && !announcement_.isActive()) {
        // Before the first announcement the quiet spell counts as endless. If the last one was 90
        // ms ago, the timer runs for the remaining 160.
        const qint64 since = lastAnnouncement_.isValid() ? lastAnnouncement_.elapsed()
                                                         : std::numeric_limits<qint64>::max();
        if (since >= LineAnnouncementIntervalMs)
            announceAdded();
        else
            announcement_.start(static_cast<int>(LineAnnouncementIntervalMs - since));
    }
}

void LineListView::announceAdded()
{
    // announced_ does not advance while accessibility is inactive, so the next announcement covers
    // those rows as well.
    if (announced_ >= rows_)
        return;
    lastAnnouncement_.start();
    announced_ = rows_;
    announceLinesAdded(*this, rows_ - 1);
}

bool LineListView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // The selection's colours follow the window's activation.
        updateRow(selected_);
        updateRow(current_);
        break;
    default:
        if (event->type() == CatchUpEvent) {
            catchUp();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LineListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // As a table view sets up its items: the style draws the row's panel, then the item.
    QStyleOptionViewItem base;
    base.initFrom(this);
    // initFrom describes the whole widget; left in, hover and focus would show on every row. The
    // loop gives the focus state back to the current row.
    base.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (!hasFocus())
        base.state &= ~QStyle::State_Active;
    base.font = font();
    base.fontMetrics = QFontMetrics(base.font);
    base.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    base.textElideMode = Qt::ElideNone;
    base.showDecorationSelected = true;
    base.features = QStyleOptionViewItem::HasDisplay;
    base.locale = locale();
    base.widget = this;
    if (base.state & QStyle::State_Enabled)
        base.palette.setCurrentColorGroup(base.state & QStyle::State_Active ? QPalette::Active
                                                                            : QPalette::Inactive);
    else
        base.palette.setCurrentColorGroup(QPalette::Disabled);

    const QRect area = event->rect();
    const int top = topRow();
    const int first = top + std::max(0, area.top()) / itemHeight_;
    // Only rows touching the exposed area are drawn: top row 10 and y 30 to 50 give rows 12 to 13.
    // In an empty list last is -1 and the loop does not run.
    const int last = std::min(rows_ - 1, top + area.bottom() / itemHeight_);
    for (int row = first; row <= last; ++row) {
        // A fresh copy per row, so that the selected and focus states do not carry over to the
        // next one.
        QStyleOptionViewItem option(base);
        option.rect = rowRect(row);
        option.text = text(row);
        if (row == selected_)
            option.state |= QStyle::State_Selected;
        if (row == current_ && hasFocus())
            option.state |= QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
        style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, this);
    }
}

void LineListView::keyPressEvent(QKeyEvent* event)
{
    // Also guards the clamp below, whose upper bound would be -1 with no rows.
    if (rows_ == 0) {
        event->ignore();
        return;
    }
    // With no current row, Up and Down both land on row 0, while paging counts from row 0.
    const int from = current_ < 0 ? 0 : current_;
    int to = from;
    switch (event->key()) {
    case Qt::Key_Up:
        to = current_ < 0 ? 0 : from - 1;
        break;
    case Qt::Key_Down:
        to = current_ < 0 ? 0 : from + 1;
        break;
    case Qt::Key_PageUp:
        to = from - wholeRows();
        break;
    case Qt::Key_PageDown:
        to = from + wholeRows();
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = rows_ - 1;
        break;
    // Selects the row where it is, which matters after focusInEvent has made row 0 current without
    // selecting it.
    case Qt::Key_Space:
        break;
    default:
        event->ignore();
        return;
    }
    // Page Up from row 3 with 7 whole rows gives -4, which becomes row 0.
    selectRow(std::clamp(to, 0, rows_ - 1));
}

void LineListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const int row = rowAt(event->position().toPoint().y());
    // A press below the last row leaves the selection alone.
    if (row >= 0)
        selectRow(row);
}

void LineListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || rows_ == 0)
        return;
    // Dragging moves the selection with the pointer, scrolling at the edges.
    const int y = event->position().toPoint().y();
    // Rounds down, unlike rowAt's division: y = -5 gives -1, the row above the top one, and
    // selecting it scrolls the view up.
    const long long row = topRow() + static_cast<long long>(std::floor(double(y) / itemHeight_));
    selectRow(static_cast<int>(std::clamp<long long>(row, 0, rows_ - 1)));
}

void LineListView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // As an item view does: focus from the keyboard shows the focus frame on the first row
    // without selecting it, until a row was chosen.
    if (!currentChosen_ && current_ < 0 && rows_ > 0 && event->reason() != Qt::MouseFocusReason) {
        // Set directly, not through setCurrent, so the view does not scroll and currentChosen_
        // stays false.
        current_ = 0;
        updateRow(0);
    }
    // Both the focus frame and the selection's colours depend on hasFocus(), so both rows are
    // redrawn.
    updateRow(current_);
    updateRow(selected_);
}

void LineListView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    updateRow(current_);
    updateRow(selected_);
}

void LineListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport's height decides how many rows fit whole, and with that the page step and the
    // last scroll position.
    updateScrollBar();
}

void LineListView::scrollContentsBy(int, int dy)
{
    // The bar counts rows, so dy does too: from value 5 to 7, dy is -2 and the picture moves up 26
    // pixels at height 13, leaving the uncovered strip to be painted.
    viewport()->scroll(0, dy * itemHeight_);
}
