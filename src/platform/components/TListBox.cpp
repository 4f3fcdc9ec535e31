#include "TListBox.h"

#include "FormValue.h"

TListBox::TListBox(TComponent* AOwner) : TControl(AOwner)
{
    TabStop = true;
    lines_.observers().add(*this);
}

bool TListBox::readProperty(const AnsiString& name, const FormValue& value)
{
    if (name != "ItemHeight")
        return TControl::readProperty(name, value);
    ItemHeight = value.asInt();
    return true;
}

namespace {

TListBox* firstListBox(const TComponent& owner)
{
    for (TComponent* component : owner.Components()) {
        if (auto* listBox = dynamic_cast<TListBox*>(component))
            return listBox;
        if (TListBox* inside = firstListBox(*component))
            return inside;
    }
    return nullptr;
}

} // namespace

TListBox* findListBox(const TComponent& member)
{
    const TComponent* root = &member;
    while (root->Owner() != nullptr)
        root = root->Owner();
    return firstListBox(*root);
}
