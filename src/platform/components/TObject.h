// Root of every class the program sees; handlers receive their sender as a TObject*.
#pragma once

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

#include "TNotifyEvent.h"
