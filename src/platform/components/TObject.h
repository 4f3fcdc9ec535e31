// Root of every class the program sees; handlers receive their sender as a TObject*.
#pragma once

#include <functional>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// An event handler bound to its object: called with the component that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
