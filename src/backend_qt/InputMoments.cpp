#include "InputMoments.h"

#include <QInputEvent>
#include <QWidget>
#include <cstdint>

namespace {

// How long an event may take from the window system to Qt's queue: a stamp up to this much
// before the loop last collected input may still be new to it.
constexpr SteadyTime InFlight = std::chrono::milliseconds(100);

} // namespace

void InputMoments::watch(QWidget& widget)
{
    widget.installEventFilter(this);
}

void InputMoments::collecting()
{
    stamp_.reset();
    collectedBefore_ = lastCollected_;
    lastCollected_ = clock_.steadyNow();
}

bool InputMoments::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        stamp_ = static_cast<QInputEvent*>(event)->timestamp();
        break;
    default:
        break;
    }
    return false;
}

std::optional<SteadyTime> InputMoments::takeMade()
{
    if (!stamp_)
        return std::nullopt;
    const SteadyTime now = clock_.steadyNow();
    // The window system's milliseconds wrap at 32 bits, as the steady clock's do not.
    const auto nowMs = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    const std::uint32_t age = nowMs - static_cast<std::uint32_t>(*stamp_);
    stamp_.reset();
    const SteadyTime made = now - std::chrono::milliseconds(age);
    if (made < collectedBefore_ - InFlight)
        return std::nullopt;
    return made;
}
