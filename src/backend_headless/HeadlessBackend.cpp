/*
 * Drives a message loop on virtual time without ever sleeping. Scripted actions wait in script_,
 * ordered by time, and run from poll() and waitUntil() once the clock has reached them; click()
 * and toggle() script actions that post messages to the loop's queue. advance() only moves the
 * clock, so input that falls due meanwhile waits for the next poll or wait.
 */
#include "HeadlessBackend.h"

#include <cstdio>
#include <cstdlib>

#include "components/TCheckBox.h"
#include "components/TControl.h"
#include "loop/MessageLoop.h"

void HeadlessPeer::changed(Aspect aspect)
{
    backend_.peerChanges().notify(
        [&](HeadlessBackend::PeerChange& observer) { observer.changed(control, aspect); });
}

std::unique_ptr<Peer> HeadlessBackend::createPeer(TControl& control)
{
    return std::make_unique<HeadlessPeer>(*this, control);
}

void HeadlessBackend::deliverDueInput()
{
    while (!script_.empty() && script_.begin()->first <= clock_.steadyNow()) {
        // Taken out of the script before it runs, since an action may script more input or pump
        // the loop and come back here, and must not run twice.
        auto action = std::move(script_.begin()->second);
        script_.erase(script_.begin());
        action();
    }
}

void HeadlessBackend::poll()
{
    ++polls;
    if (clock_.steadyNow() > limit)
        reachLimit("the virtual clock passed the scenario's limit inside a message pump");
    tellPolled();
    deliverDueInput();
}

void HeadlessBackend::waitUntil(std::optional<SteadyTime> deadline)
{
    std::optional<SteadyTime> next = deadline;
    // The earlier of the two wins: with a deadline at 300 ms and input at 250 ms the clock goes to
    // 250 ms.
    if (!script_.empty() && (!next || script_.begin()->first < *next))
        next = script_.begin()->first;
    if (!next)
        reachLimit("the main loop waits, but no timer is armed and no input is scripted");
    if (*next > limit)
        reachLimit("the main loop waits past the scenario's limit");
    clock_.advanceTo(*next);
    deliverDueInput();
}

void HeadlessBackend::advance(SteadyTime duration)
{
    // Checked before the clock moves, so a run at 59 minutes with a limit of one hour that
    // advances by 2 minutes ends at the hour, not past it.
    if (clock_.steadyNow() + duration > limit)
        reachLimit("virtual time passed the scenario's limit inside a handler");
    clock_.advance(duration);
}

void HeadlessBackend::showErrorBox(const AnsiString& caption, const AnsiString& text)
{
    tellErrorBox(caption, text);
    errorBoxes.push_back({caption, text});
}

void HeadlessBackend::at(Milliseconds at, std::function<void()> action)
{
    script_.emplace(at, std::move(action));
}

void HeadlessBackend::click(Milliseconds at, TControl* control)
{
    this->at(at, [this, at, control] {
        // `made` keeps the scripted time even when delivery is late: a click at 250 ms during a
        // handler that lasts until 400 ms is posted afterwards, still marked 250 ms.
        loop().queue().post({.kind = MessageKind::Click, .target = control, .made = at});
    });
}

void HeadlessBackend::toggle(Milliseconds at, TCheckBox* checkBox, bool checked)
{
    this->at(at, [this, at, checkBox, checked] {
        loop().queue().post(
            {.kind = MessageKind::Toggle, .target = checkBox, .checked = checked, .made = at});
    });
}

void HeadlessBackend::reachLimit(const char* why)
{
    clock_.advanceTo(limit);
    if (onLimit)
        onLimit();
    // The guard around handlers would report an exception and go on, so a scenario that
    // cannot end is stopped here; the test process fails with this message.
    std::fprintf(stderr, "scenario never ends: %s\n", why);
    std::abort();
}
