// Starting Qt on the window system without Qt's abort. Qt ends the process with abort() when
// its platform cannot start (the X11 platform when it cannot connect to the display), which
// leaves a core dump and lines no user can act on. Before Qt is touched, the display is
// probed; while QApplication is being built, Qt's fatal message becomes one line on stderr
// and exit status 1.
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

// What keeps Qt from opening the display (DISPLAY unset, no server, or the server's reason
// for refusing us), or nothing when it can, or when the chosen platform is not X11
// (QT_QPA_PLATFORM names another; in a Wayland session Qt may choose Wayland itself).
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
