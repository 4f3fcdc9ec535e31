#include "StackViewWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "QtAccessibility.h"
#include "StackPicture.h"
#include "watch/StackSummary.h"

namespace {

// The gap between the two windows.
constexpr int WindowGap = 8;

} // namespace

StackViewWindow::StackViewWindow() : textLine_(this), rows_(this)
{
    setWindowTitle("Call stack");
    setAccessibleName("Call stack");
    resize(640, 320);
    // The picture covers every pixel it repaints, and a window that does is one Qt can scroll.
    setAttribute(Qt::WA_OpaquePaintEvent);
    textLine_.setWordWrap(true);
    textLine_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLine_.setTextFormat(Qt::PlainText);
    // A name would go stale in a reader's cache: the words are read through the text
    // interface, and told as a text change.
    readOnRequest(textLine_);
    describe();
}

void StackViewWindow::describe()
{
    // Qt tells a screen reader of every call, even with the same text: only when it changes.
    if (const QString text = QString::fromStdString(describeStack(shot_));
        text != textLine_.text()) {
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
    describe();
    if (!opened_)
        openBesideMainWindow();
    const StackPicture earlier(size(), font(), this, shown);
    const StackPicture next(size(), font(), this, shot_);
    std::vector<StackRowList::Row> rows;
    const std::vector<QString> texts = next.rowTexts();
    for (std::size_t row = 0; row < texts.size(); ++row)
        rows.push_back(
            {texts[row],
             next.rowPlace(static_cast<int>(row) + 1).translated(-next.plot().topLeft())});
    if (rows != rows_.rows())
        rows_.setRows(std::move(rows));
    if (const std::optional<StackPicture::Change> change = next.since(earlier)) {
        // Qt moves what it has yet to repaint along with the pixels.
        if (change->shift > 0)
            scroll(-change->shift, 0, next.plot());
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
        // To its right, else to its left, else below it, wherever the whole view fits on the
        // screen; else kept on the screen at its right. The view's frame will be as tall as
        // the main window's; while that is not known yet, a title bar's room is left for it.
        const QRect screen = window->screen()->availableGeometry();
        QRect main = window->frameGeometry();
        int frame = main.height() - window->height();
        if (frame <= 0) {
            frame = 3 * WindowGap;
            main.setBottom(main.bottom() + frame);
        }
        const QSize size = this->size() + QSize(WindowGap, frame);
        const QPoint places[] = {{main.right() + 1 + WindowGap, main.top()},
                                 {main.left() - WindowGap - size.width(), main.top()},
                                 {main.left(), main.bottom() + 1 + WindowGap}};
        QPoint place(std::max(screen.left(), screen.right() + 1 - size.width()), main.top());
        for (const QPoint& candidate : places) {
            if (screen.contains(QRect(candidate, size))) {
                place = candidate;
                break;
            }
        }
        move(place);
        QWidget::show();
        opened_ = true;
        return;
    }
}

void StackViewWindow::resizeEvent(QResizeEvent*)
{
    textLine_.setGeometry(StackPicture::textLine(size()));
    rows_.setGeometry(StackPicture(size(), font(), this, shot_).plot());
}

void StackViewWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    StackPicture(size(), font(), this, shot_).paint(painter, event->region());
}
