// A backend without a window, for tests and scenario runs: in-memory peers that pass on
// what they were told, a virtual clock, input injected from a script of timed actions, and
// error boxes recorded instead of shown, which close at once. Waiting jumps the clock to the next
// deadline or scripted input; a run that could never end fails instead of hanging.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "components/Peer.h"
#include "loop/Backend.h"
#include "loop/Clock.h"
#include "observers/ObserverList.h"

class TControl;
class TCheckBox;

class HeadlessBackend;

class HeadlessPeer final : public Peer {
public:
    HeadlessPeer(HeadlessBackend& backend, TControl& control) : control(control), backend_(backend)
    {
    }
    void changed(Aspect aspect) override;

    TControl& control;

private:
    HeadlessBackend& backend_;
};

class HeadlessBackend final : public Backend, public PeerFactory {
public:
    struct ErrorBox {
        AnsiString caption;
        AnsiString text;
        bool operator==(const ErrorBox&) const = default;
    };

    // 2026-12-15 09:00:00 local time: a plain day, far from midnight.
    static constexpr LocalTime DefaultStart{1'797'325'200'000};

    explicit HeadlessBackend(LocalTime start = DefaultStart) : clock_(start) {}

    Clock& clock() override { return clock_; }
    std::unique_ptr<Peer> createPeer(TControl& control) override;
    void poll() override;
    void waitUntil(std::optional<SteadyTime> deadline) override;
    void showErrorBox(const AnsiString& caption, const AnsiString& text) override;

    VirtualClock& virtualClock() { return clock_; }

    // Runs `action` when the clock reaches `at`. Actions that fall due together run in the
    // order they were scripted. The input below is posted to the loop created on this backend,
    // made at `at`.
    void at(Milliseconds at, std::function<void()> action);
    void click(Milliseconds at, TControl* control);
    void toggle(Milliseconds at, TCheckBox* checkBox, bool checked);

    // Lets `duration` of virtual time pass inside a handler (a computation, a pump call); a
    // step past the limit ends the run there, as reaching it anywhere else does.
    void advance(SteadyTime duration);

    // A listener of the peers, told whenever a peer is told of a change. The backend's own
    // listeners (observers()) are told of each poll before the scripted input that has fallen
    // due is delivered.
    class PeerChange {
    public:
        virtual void changed(TControl& control, Aspect aspect) = 0;

    protected:
        ~PeerChange() = default;
    };
    ObserverList<PeerChange>& peerChanges() { return peerChanges_; }

    // A run whose clock passes this point, or whose main loop would wait past it, has reached
    // its end: the clock is set to it (if it was not past it already) and `onLimit` runs. It
    // must not return, so it is the run's one way to end there rather than a listener. Without
    // one, the run is stopped as one that never ends.
    SteadyTime limit = std::chrono::hours(1);
    std::function<void()> onLimit;

    std::vector<ErrorBox> errorBoxes;
    int polls = 0;

private:
    void deliverDueInput();
    [[noreturn]] void reachLimit(const char* why);

    VirtualClock clock_;
    ObserverList<PeerChange> peerChanges_;
    std::multimap<SteadyTime, std::function<void()>> script_;
};
