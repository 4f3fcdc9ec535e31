// A raised strip in clBtnFace with a one-pixel bevel and no caption; it holds controls.
#pragma once

#include "TControl.h"

class TPanel : public TControl {
public:
    using TControl::TControl;
};
