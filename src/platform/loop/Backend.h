// The loop's seam to a toolkit: it collects input as posted messages, tells the time, waits,
// and shows error boxes. An error box is modal: a desktop's runs a nested loop while it is open,
// so handlers do run inside showErrorBox there; a backend without a window records the box and
// returns at once. A backend is handed the loop it serves when that loop is created on it, and
// posts only to that loop's queue. Its listeners are told of each poll and each error box.
#pragma once

#include <optional>

#include "BackendObserver.h"
#include "Clock.h"
#include "observers/ObserverList.h"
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
    // A modal error box with the stop icon and one OK button; its listeners are told first.
    virtual void showErrorBox(const AnsiString& caption, const AnsiString& text) = 0;

    ObserverList<BackendObserver>& observers() { return observers_; }

protected:
    // The loop created on this backend; only valid while that loop lives.
    MessageLoop& loop() const { return *loop_; }
    // For a backend's poll() and showErrorBox(), first.
    void tellPolled()
    {
        observers_.notify([](BackendObserver& observer) { observer.polled(); });
    }
    void tellErrorBox(const AnsiString& caption, const AnsiString& text)
    {
        observers_.notify(
            [&](BackendObserver& observer) { observer.errorBoxShown(caption, text); });
    }

private:
    friend class MessageLoop;
    MessageLoop* loop_ = nullptr;
    ObserverList<BackendObserver> observers_;
};
