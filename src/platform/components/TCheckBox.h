// A check box. Checked is a plain value, updated when the toggle message is dispatched, so
// reading it costs a memory load, not a call into the toolkit.
#pragma once

#include "TControl.h"

class TCheckBox : public TControl {
public:
    explicit TCheckBox(TComponent* AOwner) : TControl(AOwner) { TabStop = true; }

private:
    void SetChecked(bool value)
    {
        if (value == Checked)
            return;
        Checked.value_ = value;
        mirror(Aspect::Checked);
    }

public:
    Property<TCheckBox, bool, &TCheckBox::SetChecked> Checked{this, false};

    void dispatch(const Message& message) override
    {
        if (message.kind == MessageKind::Toggle)
            Checked = message.checked;
    }
};
