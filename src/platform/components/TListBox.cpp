#include "TListBox.h"

#include "FormValue.h"

TListBox::TListBox(TComponent* AOwner) : TControl(AOwner)
{
    TabStop = true;
    lines_.OnAdded = [this](int) { mirror(Aspect::Items); };
}

bool TListBox::readProperty(const AnsiString& name, const FormValue& value)
{
    if (name != "ItemHeight")
        return TControl::readProperty(name, value);
    ItemHeight = value.asInt();
    return true;
}
