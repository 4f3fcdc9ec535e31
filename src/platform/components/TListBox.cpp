#include "TListBox.h"

#include "form/FormValue.h"

TListBox::TListBox(TComponent* AOwner) : TControl(AOwner)
{
    TabStop = true;
    lines_.OnAdded = [this](int) { Changed(Aspect::Items); };
}

bool TListBox::ReadProperty(const AnsiString& name, const FormValue& value)
{
    if (name != "ItemHeight")
        return TControl::ReadProperty(name, value);
    ItemHeight = value.asInt();
    return true;
}
