#include "WebBackend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "WebPage.h"
#include "WebPeer.h"
#include "components/TControl.h"
#include "loop/MessageLoop.h"

void WorkerClock::sleep(Milliseconds duration)
{
    vantrelSleep(static_cast<double>(duration.count()));
}

WebBackend::~WebBackend()
{
    vantrelPageFlush();
}

std::unique_ptr<Peer> WebBackend::createPeer(TControl& control)
{
    auto peer = std::make_unique<WebPeer>(*this, control);
    peer->mirrorAll();
    return peer;
}

int WebBackend::controlAdded(TControl& control)
{
    controls_.emplace(nextControl_, &control);
    return nextControl_++;
}

void WebBackend::controlGone(int id)
{
    controls_.erase(id);
}

void WebBackend::poll()
{
    tellPolled();
    vantrelPageFlush();
    takeInput();
}

void WebBackend::waitUntil(std::optional<SteadyTime> deadline)
{
    vantrelPageFlush();
    // A box closed at the last poll ends its loop, which must look before it waits.
    if (std::exchange(errorBoxClosed_, false))
        return;
    double timeoutMs = -1;
    if (deadline) {
        const SteadyTime remaining = *deadline - clock_.steadyNow();
        if (remaining <= SteadyTime::zero())
            return;
        // Rounded up: waking before the deadline would only come back here.
        timeoutMs = std::ceil(std::chrono::duration<double, std::milli>(remaining).count());
    }
    vantrelInputWait(timeoutMs);
    takeInput();
}

void WebBackend::showErrorBox(const AnsiString& caption, const AnsiString& text)
{
    tellErrorBox(caption, text);
    const int serial = nextErrorBox_++;
    openErrorBoxes_.insert(serial);
    vantrelPageErrorBox(serial, caption.c_str(), text.c_str());
    while (openErrorBoxes_.contains(serial))
        loop().handleMessage();
}

void WebBackend::takeInput()
{
    PageInput input{};
    while (vantrelInputTake(&input)) {
        const auto id = static_cast<int>(input.id);
        const auto made = std::min(std::chrono::duration_cast<SteadyTime>(
                                       std::chrono::duration<double, std::milli>(input.madeMs)),
                                   clock_.steadyNow());
        if (static_cast<InputKind>(input.kind) == InputKind::ErrorBoxClosed) {
            openErrorBoxes_.erase(id);
            errorBoxClosed_ = true;
            continue;
        }
        if (static_cast<InputKind>(input.kind) == InputKind::ExportScenario) {
            pageRequests_.notify([](PageRequests& listener) { listener.scenarioAsked(); });
            continue;
        }
        // Input for a control that went while it was on its way is nobody's.
        const auto control = controls_.find(id);
        if (control == controls_.end())
            continue;
        switch (static_cast<InputKind>(input.kind)) {
        case InputKind::Click:
            loop().queue().post(
                {.kind = MessageKind::Click, .target = control->second, .made = made});
            break;
        case InputKind::Toggle:
            loop().queue().post({.kind = MessageKind::Toggle,
                                 .target = control->second,
                                 .checked = input.value != 0,
                                 .made = made});
            break;
        case InputKind::Close:
            loop().queue().post(
                {.kind = MessageKind::Close, .target = control->second, .made = made});
            break;
        case InputKind::ErrorBoxClosed:
        case InputKind::ExportScenario:
            break;
        }
    }
}
