#include "StackViewWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <utility>

#include "QtAccessibility.h"
#include "StackPicture.h"
#include "StackViewPlacement.h"
#include "WindowSizeHints.h"

namespace {

// The gap between the two windows.
constexpr int WindowGap = 8;
// A title bar's height, where the main window's frame is not known yet.
constexpr int TitleBarGuess = 24;
// Less room than this beside the main window is no room for the picture.
constexpr QSize LeastSize(320, 200);

// The screen's work area, in Qt's device-independent pixels. At a fractional scale those are
// rounded from the window system's pixels and may reach a pixel or two past the real area.
QRect workArea(const QWidget& window)
{
    const qreal ratio = window.devicePixelRatioF();
    const QRect area = window.screen()->availableGeometry();
    return ratio == std::floor(ratio) ? area : area.adjusted(1, 1, -1, -1);
}

// The lowest edge of the window's buttons and check boxes on the screen.
int controlsBottom(const QWidget& window)
{
    int bottom = window.frameGeometry().top();
    for (const QAbstractButton* control : window.findChildren<QAbstractButton*>())
        bottom = std::max(bottom, control->mapToGlobal(QPoint(0, control->height())).y());
    return bottom;
}

} // namespace

StackViewWindow::StackViewWindow() : textLine_(this), rows_(this)
{
    setWindowTitle("Call stack");
    setAccessibleName("Call stack");
    // Room for six readable rows of the stack beside the text, the legend and the queue lane,
    // however narrow the room beside the main window makes it.
    resize(640, 380);
    // The picture covers every pixel it repaints, and a window that does is one Qt can scroll.
    setAttribute(Qt::WA_OpaquePaintEvent);
    textLine_.setWordWrap(true);
    textLine_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLine_.setTextFormat(Qt::PlainText);
    // A name would go stale in a reader's cache: the words are read through the text
    // interface, and told as a text change.
    readOnRequest(textLine_);
    describe(StackPicture(size(), font(), this, shot_));
}

void StackViewWindow::describe(const StackPicture& picture)
{
    // Qt tells a screen reader of every call, even with the same text: only when it changes.
    if (const QString text = picture.text(); text != textLine_.text()) {
        const QString before = textLine_.text();
        textLine_.setText(text);
        QAccessibleTextUpdateEvent told(&textLine_, 0, before, text);
        QAccessible::updateAccessibility(&told);
    }
    if (const QString rows = QString("%1 rows").arg(shot_.depth); rows != accessibleDescription())
        setAccessibleDescription(rows);
}

void StackViewWindow::display(StackSnapshot snapshot)
{
    const StackSnapshot shown = std::exchange(shot_, std::move(snapshot));
    if (!opened_)
        openBesideMainWindow();
    else if (!fitted_)
        fitFrameInWorkArea();
    const StackPicture earlier(size(), font(), this, shown);
    const StackPicture next(size(), font(), this, shot_);
    describe(next);
    layOut(next);
    std::vector<StackRowList::Row> rows;
    const QPoint origin = next.scrolled().topLeft();
    const std::vector<QString> texts = next.rowTexts();
    for (std::size_t row = 0; row < texts.size(); ++row)
        rows.push_back({texts[row], next.rowPlace(static_cast<int>(row) + 1).translated(-origin)});
    for (const StackPicture::LaneRow& row : next.laneRows())
        rows.push_back({row.text, row.place.translated(-origin)});
    if (rows != rows_.rows())
        rows_.setRows(std::move(rows));
    if (const std::optional<StackPicture::Change> change = next.since(earlier)) {
        // Qt moves what it has yet to repaint along with the pixels.
        if (change->shift > 0)
            scroll(-change->shift, 0, next.scrolled());
        update(change->repaint);
    } else {
        update();
    }
}

void StackViewWindow::openBesideMainWindow()
{
    // The program's one window, the first on the screen; an error box is a dialog.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || window->windowType() != Qt::Window)
            continue;
        // The view's frame will be as the main window's; while that is not known yet, a title
        // bar's room is left for it, and the main window's controls may still be pushed down
        // by as much when the window manager frames it.
        QRect main = window->frameGeometry();
        QMargins frame(
            window->geometry().left() - main.left(), window->geometry().top() - main.top(),
            main.right() - window->geometry().right(), main.bottom() - window->geometry().bottom());
        int controlsEdge = controlsBottom(*window);
        if (frame.top() <= 0) {
            frame.setTop(TitleBarGuess);
            main.setBottom(main.bottom() + TitleBarGuess);
            controlsEdge += TitleBarGuess;
        }
        const QRect area = workArea(*window);
        const QSize framed = size().grownBy(frame);
        const std::optional<QRect> place =
            placeBesideMainWindow(area, main, framed, LeastSize.grownBy(frame), WindowGap);
        // Where no side has room (a large scale on a small screen), the right half of the work
        // area below the main window's controls, over the lower rows of its log.
        const QRect outer = place.value_or(
            QRect(QPoint(area.right() + 1 - std::min(framed.width(), area.width() / 2),
                         std::min(controlsEdge + WindowGap, area.bottom() - area.height() / 2)),
                  area.bottomRight()));
        resize(outer.size().shrunkBy(frame));
        move(outer.topLeft());
        keepSizeHintsSound(*this);
        QWidget::show();
        opened_ = true;
        return;
    }
}

void StackViewWindow::fitFrameInWorkArea()
{
    // Placed with the main window's frame for its own; another window manager's frame, or
    // its rounding at a scale, may differ by a few pixels.
    const QRect frame = frameGeometry();
    if (frame == geometry())
        return; // not framed yet
    fitted_ = true;
    const QRect area = workArea(*this);
    if (area.contains(frame))
        return;
    const QSize fits = frame.size().boundedTo(area.size());
    resize(size() - (frame.size() - fits));
    move(std::clamp(frame.left(), area.left(), area.right() + 1 - fits.width()),
         std::clamp(frame.top(), area.top(), area.bottom() + 1 - fits.height()));
}

void StackViewWindow::layOut(const StackPicture& picture)
{
    // Its words may take another line at this width.
    if (textLine_.geometry() != picture.textLine())
        textLine_.setGeometry(picture.textLine());
    if (rows_.geometry() != picture.scrolled())
        rows_.setGeometry(picture.scrolled());
}

void StackViewWindow::resizeEvent(QResizeEvent*)
{
    layOut(StackPicture(size(), font(), this, shot_));
}

void StackViewWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    StackPicture(size(), font(), this, shot_).paint(painter, event->region());
}
