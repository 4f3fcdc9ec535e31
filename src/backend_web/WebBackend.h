// The backend of the program in a browser: it runs in a Worker, on the Worker's one thread,
// while the page draws the window. Peers send the controls' changes to the page, which gets
// them when the loop polls; the page writes the user's input to a shared ring, and the loop
// waits on that ring (Atomics.wait), so nested pump calls keep their meaning and
// computations run at full speed. An error box is drawn by the page and modal there; the
// loop goes on handling messages until the page says it was closed.
#pragma once

#include <memory>
#include <set>
#include <unordered_map>

#include "WebPage.h"
#include "components/Peer.h"
#include "loop/Backend.h"
#include "loop/Clock.h"
#include "loop/Message.h"
#include "observers/ObserverList.h"

class TControl;

// The real clock, but a Worker's sleep blocks instead of spinning as the toolkit's does.
class WorkerClock final : public Clock {
public:
    SteadyTime steadyNow() override { return real_.steadyNow(); }
    LocalTime localNow() override { return real_.localNow(); }
    void sleep(Milliseconds duration) override;

private:
    RealClock real_;
};

class WebBackend final : public Backend, public PeerFactory {
public:
    WebBackend() = default;
    // Sends the last changes, the controls' going among them.
    ~WebBackend() override;

    Clock& clock() override { return clock_; }
    std::unique_ptr<Peer> createPeer(TControl& control) override;
    void poll() override;
    void waitUntil(std::optional<SteadyTime> deadline) override;
    void showErrorBox(const AnsiString& caption, const AnsiString& text) override;

    // A listener of what the page asks besides input, told at the poll that takes the request.
    class PageRequests {
    public:
        virtual void scenarioAsked() = 0;

    protected:
        ~PageRequests() = default;
    };
    ObserverList<PageRequests>& pageRequests() { return pageRequests_; }

    // The controls the page knows, by the id their peers gave them.
    int controlAdded(TControl& control);
    void controlGone(int id);

private:
    // Takes what the page wrote since the last time.
    void takeInput();
    // Posts `message` to the control that `input` is for, made when the user made it.
    void post(Message message, const PageInput& input);

    WorkerClock clock_;
    std::unordered_map<int, TControl*> controls_;
    int nextControl_ = 0;
    ObserverList<PageRequests> pageRequests_;
    std::set<int> openErrorBoxes_;
    int nextErrorBox_ = 0;
    bool errorBoxClosed_ = false; // since the last wait
};
