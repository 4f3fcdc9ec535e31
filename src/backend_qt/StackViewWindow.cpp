#include "StackViewWindow.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "watch/StateColours.h"

namespace {

constexpr int LegendHeight = 24;
constexpr int AxisHeight = 20;
constexpr int LabelWidth = 32;
constexpr int Margin = 8;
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

} // namespace

StackViewWindow::StackViewWindow()
{
    setWindowTitle("Call stack");
    setAccessibleName("Call stack");
    resize(640, 320);
    setAutoFillBackground(false);
}

void StackViewWindow::display(StackSnapshot snapshot)
{
    shot_ = std::move(snapshot);
    setAccessibleDescription(QString("%1 rows").arg(shot_.depth));
    if (!opened_)
        openBesideMainWindow();
    update();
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
            frame = 3 * Margin;
            main.setBottom(main.bottom() + frame);
        }
        const QSize size = this->size() + QSize(Margin, frame);
        const QPoint places[] = {{main.right() + 1 + Margin, main.top()},
                                 {main.left() - Margin - size.width(), main.top()},
                                 {main.left(), main.bottom() + 1 + Margin}};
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

void StackViewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);

    // The legend, in the replay tool's colours.
    QFont small = font();
    small.setPixelSize(12);
    painter.setFont(small);
    int at = Margin;
    for (const RunState state : {RunState::Handler, RunState::Waiting, RunState::Computing,
                                 RunState::Calling, RunState::InPumpCall}) {
        painter.fillRect(at, Margin, 12, 12, fillOf(state));
        const QString label = ColourOf(state).label;
        painter.setPen(Ink);
        painter.drawText(at + 16, Margin + 11, label);
        at += 16 + painter.fontMetrics().horizontalAdvance(label) + 10;
    }
    if (shot_.standstill) {
        painter.setPen(QPen(QColor(StandstillColour), 2));
        painter.drawRect(at + 1, Margin + 1, 11, 11);
        painter.setPen(Ink);
        painter.drawText(at + 16, Margin + 11, "standstill");
    }

    const QRectF plot(LabelWidth, LegendHeight + Margin, width() - LabelWidth - Margin,
                      height() - LegendHeight - Margin - AxisHeight);
    painter.fillRect(plot, PlotBackground);
    const int rows = std::max(shot_.depth, 1);
    const double rowHeight = std::clamp(plot.height() / rows, MinRowHeight, MaxRowHeight);
    const double span = static_cast<double>(std::max(shot_.span.count(), SteadyTime::rep{1}));
    const auto x = [&](SteadyTime time) {
        const double age = static_cast<double>((shot_.now - time).count()) / span;
        return plot.right() - std::clamp(age, 0.0, 1.0) * plot.width();
    };
    const auto rowTop = [&](int depth) { return plot.bottom() - depth * rowHeight; };

    // The time axis: now at the right edge, a mark every second.
    painter.setPen(Grey);
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(shot_.span).count();
    for (long long back = 0; back <= seconds; ++back) {
        const double position =
            plot.right() - static_cast<double>(back) / static_cast<double>(seconds) * plot.width();
        painter.drawLine(QPointF(position, plot.bottom()), QPointF(position, plot.bottom() + 4));
        if (back == 0)
            painter.drawText(QRectF(position - 60, plot.bottom() + 4, 60, AxisHeight - 4),
                             Qt::AlignRight | Qt::AlignTop, "now");
        else if (back % 5 == 0)
            painter.drawText(QRectF(position - 30, plot.bottom() + 4, 60, AxisHeight - 4),
                             Qt::AlignHCenter | Qt::AlignTop, QString("-%1 s").arg(back));
    }
    const int every = rowHeight >= 12 ? 1 : rowHeight >= 5 ? 5 : 10;
    for (int depth = 1; depth <= rows; ++depth) {
        if (depth == 1 || depth % every == 0)
            painter.drawText(QRectF(0, rowTop(depth), LabelWidth - 6, rowHeight),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(depth));
    }

    painter.setClipRect(plot);
    const double gap = rowHeight >= 8 ? 1 : 0.5;
    for (const StackBar& bar : shot_.bars) {
        const double top = rowTop(bar.depth) + gap;
        const double height = rowHeight - 2 * gap;
        const double left = x(bar.begin);
        const double right = std::max(x(bar.end), left + 2);
        painter.fillRect(QRectF(left, top, right - left, height), fillOf(RunState::Handler));
        for (const StateSegment& segment : bar.segments) {
            if (segment.state == RunState::Handler)
                continue;
            const double from = x(segment.begin);
            const double to = std::max(x(std::min(segment.end, shot_.now)), from + 1);
            painter.fillRect(QRectF(from, top, to - from, height), fillOf(segment.state));
        }
        if (shot_.standstill &&
            (bar.number == shot_.standstill->waiting || bar.number == shot_.standstill->holder)) {
            painter.setPen(QPen(QColor(StandstillColour), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(left + 1, top + 1, right - left - 2, height - 2));
        }
        const QString name =
            QString::fromStdString(bar.routine ? bar.name + " (" + bar.sender + ")" : bar.name);
        if (height >= 10 && right - left > painter.fontMetrics().horizontalAdvance(name) + 8) {
            painter.setPen(Qt::white);
            painter.drawText(QRectF(left + 4, top, right - left - 4, height),
                             Qt::AlignLeft | Qt::AlignVCenter, name);
        }
    }
}
