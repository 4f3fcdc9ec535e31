#include "QtBackend.h"

#include <QCoreApplication>
#include <QFont>
#include <algorithm>
#include <climits>

#include "QtErrorBox.h"
#include "QtPeerFactory.h"
#include "loop/MessageLoop.h"

QtBackend::QtBackend()
{
    // Metric-compatible with the form's font, so every caption fits its stored box.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    wakeUp_.setSingleShot(true);
    wakeUp_.setTimerType(Qt::PreciseTimer);
}

std::unique_ptr<Peer> QtBackend::createPeer(TControl& control)
{
    std::unique_ptr<QtPeer> peer = newQtPeer(control, loop().queue(), inputMoments_);
    peer->mirrorAll();
    return peer;
}

void QtBackend::poll()
{
    tellPolled();
    inputMoments_.collecting();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtBackend::waitUntil(std::optional<SteadyTime> deadline)
{
    if (deadline) {
        const SteadyTime remaining = *deadline - clock_.steadyNow();
        if (remaining <= SteadyTime::zero())
            return;
        // Rounded up: waking before the deadline would only come back here.
        const auto milliseconds = std::chrono::ceil<Milliseconds>(remaining).count();
        wakeUp_.start(static_cast<int>(std::min<decltype(milliseconds)>(milliseconds, INT_MAX)));
    }
    inputMoments_.collecting();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wakeUp_.stop();
}

void QtBackend::showErrorBox(const AnsiString& caption, const AnsiString& text)
{
    tellErrorBox(caption, text);
    runErrorBox(caption, text, loop());
}
