// The loop's seam to a toolkit: it collects input as posted messages, tells the time, waits,
// and shows error boxes. A modal error box runs a nested loop while it is open, so handlers
// do run inside showErrorBox. A backend is handed the loop it serves when that loop is
// created on it, and posts only to that loop's queue.
#pragma once

#include <optional>

#include "Clock.h"
#include "text/AnsiString.h"

class MessageLoop;

class Backend {
public:
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    virtual ~Backend() = default;

    virtual Clock& clock() = 0;

    // Collects pending input as posted messages and lets the window repaint. Never blocks.
    virtual void poll() = 0;
    // Blocks until input arrives or `deadline` (steady time) passes; no deadline: input only.
    virtual void waitUntil(std::optional<SteadyTime> deadline) = 0;
    // A modal error box with the stop icon and one OK button. The loop runs while it is open.
    virtual void showErrorBox(const AnsiString& caption, const AnsiString& text) = 0;

protected:
    // The loop created on this backend; only valid while that loop lives.
    MessageLoop& loop() const { return *loop_; }

private:
    friend class MessageLoop;
    MessageLoop* loop_ = nullptr;
};
