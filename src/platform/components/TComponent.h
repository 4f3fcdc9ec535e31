// A named object with an owner. An owner destroys the components it owns, the latest
// created first, when it is destroyed itself.
#pragma once

#include <vector>

#include "TObject.h"
#include "text/AnsiString.h"

struct FormValue;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    AnsiString Name;
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }

    // Form description hooks: each class takes the stored properties and events it knows
    // and answers false for any other name, which the reader reports as an error.
    virtual bool readProperty(const AnsiString& name, const FormValue& value);
    virtual bool bindEvent(const AnsiString& event, TNotifyEvent handler);

protected:
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};
