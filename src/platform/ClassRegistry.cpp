#include "ClassRegistry.h"

#include <map>

#include "TButton.h"
#include "TCheckBox.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TPanel.h"
#include "TTimer.h"

namespace {
template <class T> TComponent* create(TComponent* owner)
{
    return new T(owner);
}

const std::map<AnsiString, TComponent* (*)(TComponent*)> classes = {
    {"TButton", create<TButton>},   {"TCheckBox", create<TCheckBox>}, {"TLabel", create<TLabel>},
    {"TListBox", create<TListBox>}, {"TPanel", create<TPanel>},       {"TTimer", create<TTimer>},
};
} // namespace

TComponent* CreateComponent(const AnsiString& className, TComponent* owner)
{
    const auto found = classes.find(className);
    return found == classes.end() ? nullptr : found->second(owner);
}
