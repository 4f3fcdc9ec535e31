#include "TTimer.h"

#include "FormValue.h"
#include "loop/MessageLoop.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer()
{
    MessageLoop::current().queue().forget(this);
}

void TTimer::SetEnabled(bool value)
{
    if (value == Enabled)
        return;
    Enabled.value_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value)
{
    if (value == Interval)
        return;
    Interval.value_ = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    if (handler == OnTimer.get())
        return;
    OnTimer.value_ = std::move(handler);
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    MessageQueue& queue = MessageLoop::current().queue();
    queue.stopTimer(this);
    if (Enabled && Interval != 0 && OnTimer.get())
        queue.startTimer(this, Milliseconds(Interval));
}

void TTimer::dispatch(const Message& message)
{
    if (message.kind == MessageKind::Tick && OnTimer.get())
        OnTimer.get()(this);
}

bool TTimer::readProperty(const AnsiString& name, const FormValue& value)
{
    if (name == "Enabled")
        Enabled = value.asBool();
    else if (name == "Interval") {
        const int interval = value.asInt();
        if (interval < 0)
            throw EReadError("interval must not be negative");
        Interval = static_cast<unsigned>(interval);
    } else if (name == "Left" || name == "Top")
        value.asInt(); // its place on the design surface; no effect at run time
    else
        return TComponent::readProperty(name, value);
    return true;
}

bool TTimer::bindEvent(const AnsiString& event, TNotifyEvent handler)
{
    if (event != "OnTimer")
        return TComponent::bindEvent(event, std::move(handler));
    OnTimer = std::move(handler);
    return true;
}
