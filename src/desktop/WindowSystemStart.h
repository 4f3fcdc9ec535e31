// Starting Qt on the window system without Qt's abort. Qt ends the process with abort() when
// its platform cannot start (the X11 platform when it cannot connect to the display), which
// leaves a core dump and lines no user can act on. While QApplication is being built, Qt's
// fatal message becomes one line on stderr and exit status 1, naming what keeps Qt from the
// display, found by probing it as Qt would, X11's or Wayland's. A start that succeeds pays for
// no probe of its own.
#pragma once

#include <QtGlobal>
#include <functional>

// Held while QApplication is constructed. Qt's messages of that time, and what libraries write
// to stderr then, are held back and passed on when end() is called. A fatal message ends the
// process with status 1 after one line naming the cause: what keeps Qt from opening the display
// (on X11, where QT_QPA_PLATFORM is unset or xcb: DISPLAY unset, no server, or the server's
// reason for refusing us; on Wayland, where QT_QPA_PLATFORM is wayland, or unset with
// WAYLAND_DISPLAY set and DISPLAY not: no compositor listening on the socket WAYLAND_DISPLAY
// names, or no XDG_RUNTIME_DIR to find it in), or else the warning Qt gave before it. Before
// it ends, `onFailure` runs, for what must be left whole. Where Qt, with no platform chosen,
// could not open the Wayland display WAYLAND_DISPLAY names and fell back to X11, what it said
// of Wayland is passed on as one line that names the display it could not open and the one
// used instead.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(std::function<void()> onFailure = {});
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    // Qt is up: restores the previous message handler and passes on what was held back.
    void end();

private:
    QtMessageHandler previous_;
    bool ended_ = false;
};
