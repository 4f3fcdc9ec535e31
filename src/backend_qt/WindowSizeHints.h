// The one place every top-level window (the form, the call-stack window, an error box) goes
// through before it is shown, so that what it tells the window manager of its size is sound.
//
// At a device pixel ratio other than 1, Qt 6.4's xcb plugin gives the window manager a resize
// increment of one pixel scaled and, beside it, the unset base size (-1,-1) scaled: -2x-2 at
// 1.5 and at 2. A window manager that takes a missing minimum size from a negative base size
// (fluxbox) wraps it round as unsigned and grows the window to 65534x65534. An explicit base
// size of nothing keeps the hints sound.
#pragma once

class QWidget;

// Call once the window has been placed (so its position still counts the frame): it creates
// the native window.
void keepSizeHintsSound(QWidget& window);
