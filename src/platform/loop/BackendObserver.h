// A listener of a backend (Backend::observers()): told of each poll for input, and of each
// error box as it is about to open, whatever the backend, so that a watcher of the run sees a
// box the same way on the desktop and in a replay.
#pragma once

#include "text/AnsiString.h"

class BackendObserver {
public:
    virtual ~BackendObserver() = default;

    // The backend is asked for input, before it collects any.
    virtual void polled() {}
    // An error box is about to open with these words.
    virtual void errorBoxShown(const AnsiString& caption, const AnsiString& text)
    {
        (void)caption;
        (void)text;
    }
};
