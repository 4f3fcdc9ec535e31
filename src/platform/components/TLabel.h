// Static text that sizes itself to its caption; it never takes the focus.
#pragma once

#include "TControl.h"

class TLabel : public TControl {
public:
    using TControl::TControl;
    bool AutoSize = true;
};
