// When the user made the input that a peer posts. The window system stamps each mouse and key
// event with its own time in milliseconds, which the X server and the usual Wayland
// compositors take from the monotonic clock, the steady clock's own. A click made while a
// handler computed without pumping reaches Qt only at the loop's next poll, and with its stamp
// it waits in the queue from when it was made, not from when the loop collected it.
//
// A stamp lives until the input it came with is posted, or until the loop collects input
// again, so a click that no event brought (a screen reader's press) takes none. A stamp from
// before the loop last collected input, or from after now, is from another clock and is not
// used.
#pragma once

#include <QObject>
#include <optional>

#include "loop/Clock.h"

class QWidget;

class InputMoments final : public QObject {
public:
    explicit InputMoments(Clock& clock) : clock_(clock), lastCollected_(clock.steadyNow()) {}

    // Keeps the stamps of the mouse and key events `widget` gets.
    void watch(QWidget& widget);
    // The loop collects input now.
    void collecting();
    // When the input now being delivered was made, on the steady clock; none if unknown.
    std::optional<SteadyTime> takeMade();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Clock& clock_;
    std::optional<unsigned long> stamp_; // milliseconds on the window system's clock
    SteadyTime lastCollected_;
    SteadyTime collectedBefore_ = lastCollected_;
};
