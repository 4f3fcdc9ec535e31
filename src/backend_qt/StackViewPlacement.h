// Where the "Call stack" window opens: beside the main window or below or above it, inside
// the work area, never over the main window. It takes the side where its whole wanted size
// fits, the right first; where none has that room, the side with the most of it, and only
// that much of it. All in one coordinate system, frames included.
#pragma once

#include <QRect>
#include <QSize>
#include <optional>

// The view's frame for a view whose frame would be `wanted`, beside `main` in `area`, with
// `gap` between the two; none when no side leaves even `least` of room.
std::optional<QRect> placeBesideMainWindow(const QRect& area, const QRect& main, QSize wanted,
                                           QSize least, int gap);
