// Starting Qt on the window system without Qt's abort. Qt ends the process with abort() when
// its platform cannot start (the X11 platform when it cannot connect to the display), which
// leaves a core dump and lines no user can act on. Before Qt is touched, the display is
// probed, X11's or Wayland's; while QApplication is being built, Qt's fatal message becomes
// one line on stderr and exit status 1.
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

// What keeps Qt from opening the display, or nothing when it can. On X11 (QT_QPA_PLATFORM
// unset or xcb): DISPLAY unset, no server, or the server's reason for refusing us. On Wayland
// (QT_QPA_PLATFORM wayland, or unset with WAYLAND_DISPLAY set and DISPLAY not): no compositor
// listening on the socket WAYLAND_DISPLAY names (a missing or stale socket), or no
// XDG_RUNTIME_DIR to find it in. Nothing is probed for another platform, nor when both
// displays are named: Qt then falls back from Wayland to X11.
std::optional<std::string> displayProblem();

// Held while QApplication is constructed. Qt's messages of that time are held back and passed
// on when end() is called; a fatal one ends the process with status 1 after one line naming
// the cause (the warning that came before it, where there was one).
class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    // Qt is up: restores the previous message handler and passes on what was held back.
    void end();

private:
    QtMessageHandler previous_;
    bool ended_ = false;
};
