// A timer component. It is armed exactly while Enabled, Interval is non-zero and OnTimer is
// bound. Setting a property to the value it has does nothing; any other change restarts the
// period from that moment. Its ticks are messages, and nothing guards its handler against
// re-entrance: a tick is handled even while an earlier call is suspended lower on the stack.
#pragma once

#include "Property.h"
#include "TComponent.h"
#include "loop/MessageTarget.h"

class TTimer : public TComponent, public MessageTarget {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

private:
    void SetEnabled(bool value);
    void SetInterval(unsigned value);
    void SetOnTimer(TNotifyEvent handler);

public:
    Property<TTimer, bool, &TTimer::SetEnabled> Enabled{this, true};
    Property<TTimer, unsigned, &TTimer::SetInterval> Interval{this, 1000};
    Property<TTimer, TNotifyEvent, &TTimer::SetOnTimer> OnTimer{this, {}};

    // Runs OnTimer with this timer as sender when a loop takes the timer's tick.
    void dispatch(const Message& message) override;

    bool readProperty(const AnsiString& name, const FormValue& value) override;
    bool bindEvent(const AnsiString& event, TNotifyEvent handler) override;

private:
    void UpdateTimer();
};
