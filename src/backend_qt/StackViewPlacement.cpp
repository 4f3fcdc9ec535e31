#include "StackViewPlacement.h"

#include <algorithm>
#include <array>

std::optional<QRect> placeBesideMainWindow(const QRect& area, const QRect& main, QSize wanted,
                                           QSize least, int gap)
{
    // The room on each side of the main window, in the order of preference: where a reader
    // looks from the log to the view.
    const std::array<QRect, 4> sides = {
        QRect(QPoint(main.right() + 1 + gap, area.top()), area.bottomRight()),
        QRect(area.topLeft(), QPoint(main.left() - 1 - gap, area.bottom())),
        QRect(QPoint(area.left(), main.bottom() + 1 + gap), area.bottomRight()),
        QRect(area.topLeft(), QPoint(area.right(), main.top() - 1 - gap)),
    };
    const QRect* best = nullptr;
    long long bestRoom = -1;
    for (const QRect& side : sides) {
        if (side.width() < least.width() || side.height() < least.height())
            continue;
        const QSize room = side.size().boundedTo(wanted);
        if (room == wanted) {
            best = &side;
            break;
        }
        const long long area = static_cast<long long>(room.width()) * room.height();
        if (area > bestRoom) {
            best = &side;
            bestRoom = area;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    const QSize size = best->size().boundedTo(wanted);
    // Against the main window: level with its top beside it, with its left edge below or
    // above it; moved only as far as the side needs to hold it whole.
    const bool beside = best == &sides[0] || best == &sides[1];
    QPoint at = beside
                    ? QPoint(best == &sides[0] ? best->left() : best->right() + 1 - size.width(),
                             main.top())
                    : QPoint(main.left(),
                             best == &sides[2] ? best->top() : best->bottom() + 1 - size.height());
    at.setX(std::clamp(at.x(), best->left(), best->right() + 1 - size.width()));
    at.setY(std::clamp(at.y(), best->top(), best->bottom() + 1 - size.height()));
    return QRect(at, size);
}
