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
        switch (static_cast<InputKind>(input.kind)) {
        case InputKind::Click:
            post({.kind = MessageKind::Click}, input);
            break;
        case InputKind::Toggle:
            post({.kind = MessageKind::Toggle, .checked = input.value != 0}, input);
            break;
        case InputKind::Close:
            post({.kind = MessageKind::Close}, input);
            break;
        case InputKind::ErrorBoxClosed:
            openErrorBoxes_.erase(static_cast<int>(input.id));
            errorBoxClosed_ = true;
            break;
        case InputKind::ExportScenario:
            pageRequests_.notify([](PageRequests& listener) { listener.scenarioAsked(); });
            break;
        }
    }
}

void WebBackend::post(Message message, const PageInput& input)
{
    // Input for a control that went while it was on its way is nobody's.
    const auto control = controls_.find(static_cast<int>(input.id));
    if (control == controls_.end())
        return;
    message.target = control->second;
    message.made = std::min(std::chrono::duration_cast<SteadyTime>(
                                std::chrono::duration<double, std::milli>(input.madeMs)),
                            clock_.steadyNow());
    loop().queue().post(message);
}
