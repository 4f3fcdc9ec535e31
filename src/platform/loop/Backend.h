// The one seam between the platform and a toolkit. A backend mirrors components into
// peers, turns input into posted messages, tells the time, waits, and shows error boxes.
// It never runs a handler itself.
#pragma once

#include <memory>
#include <optional>

#include "Clock.h"
#include "text/AnsiString.h"

class TControl;

// What changed on a component, so that its peer can mirror it.
enum class Aspect { Bounds, Caption, Checked, Items, Visible, Focus };

class Peer {
public:
    virtual ~Peer() = default;
    virtual void changed(Aspect aspect) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual Clock& clock() = 0;
    virtual std::unique_ptr<Peer> createPeer(TControl& control) = 0;

    // Collects pending input as posted messages and lets the window repaint. Never blocks.
    virtual void poll() = 0;
    // Blocks until input arrives or `deadline` (steady time) passes; no deadline: input only.
    virtual void waitUntil(std::optional<SteadyTime> deadline) = 0;
    // A modal error box with the stop icon and one OK button.
    virtual void showErrorBox(const AnsiString& caption, const AnsiString& text) = 0;
};
