// The backend that draws real windows with Qt 6 Widgets. It needs a QApplication on the
// calling thread and runs on that thread only. Qt's callbacks only post messages to the
// queue of the loop created on this backend, with the moment the user made them; handlers run
// when that loop takes them.
#pragma once

#include <QTimer>

#include "InputMoments.h"
#include "components/Peer.h"
#include "loop/Backend.h"
#include "loop/Clock.h"

class QtBackend final : public Backend, public PeerFactory {
public:
    QtBackend();

    Clock& clock() override { return clock_; }
    std::unique_ptr<Peer> createPeer(TControl& control) override;
    void poll() override;
    // Returns after Qt has handled a batch of events or the deadline has passed, whichever
    // comes first; the caller loops, so an early return costs nothing.
    void waitUntil(std::optional<SteadyTime> deadline) override;
    // Keeps handling the loop's messages while the box is open (see QtErrorBox.h).
    void showErrorBox(const AnsiString& caption, const AnsiString& text) override;

private:
    RealClock clock_;
    InputMoments inputMoments_{clock_};
    QTimer wakeUp_;
};
