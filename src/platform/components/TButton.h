// A push button: a click taken from the queue runs OnClick with the button as sender.
#pragma once

#include "TControl.h"

class TButton : public TControl {
public:
    explicit TButton(TComponent* AOwner) : TControl(AOwner) { TabStop = true; }

    TNotifyEvent OnClick;

    void dispatch(const Message& message) override
    {
        if (message.kind == MessageKind::Click && OnClick)
            OnClick(this);
    }

    bool bindEvent(const AnsiString& event, TNotifyEvent handler) override
    {
        if (event != "OnClick")
            return TControl::bindEvent(event, std::move(handler));
        OnClick = std::move(handler);
        return true;
    }
};
