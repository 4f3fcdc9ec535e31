// Times a program's start on an X display without a window manager, where a program's own
// top-level window is the one mapped on the root window:
// - start to map: from the start of the process until its window is mapped;
// - start to first full paint: until every pixel of that window has been drawn by the
//   program since it was mapped. The X Damage extension reports each drawing into the
//   window; the first full paint is the drawing that completes the cover. Qt draws a window
//   from its backing store, whole, once every widget in it has painted; a program that
//   drew its controls one by one would be fully painted when the last one is drawn.
// Every top-level window is watched from its creation on, so that no drawing can come before
// the watch does.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <string>

class WindowStart {
public:
    struct Times {
        double msToMap;
        double msToFullPaint;
    };

    // Watches the display in $DISPLAY; throws std::runtime_error when it cannot connect or
    // the server lacks the Damage extension.
    WindowStart();
    ~WindowStart();
    WindowStart(const WindowStart&) = delete;
    WindowStart& operator=(const WindowStart&) = delete;

    // Starts `path` with no arguments as process `pid` and returns once its window is fully
    // painted; throws std::runtime_error when the program ends or the display breaks first.
    Times start(const std::string& path, pid_t& pid);

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::uint8_t damageNotify_;
};
