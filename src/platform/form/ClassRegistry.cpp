#include "ClassRegistry.h"

#include <map>

#include "components/TButton.h"
#include "components/TCheckBox.h"
#include "components/TLabel.h"
#include "components/TListBox.h"
#include "components/TPanel.h"
#include "components/TTimer.h"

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

TComponent* createComponent(const AnsiString& className, TComponent* owner)
{
    const auto found = classes.find(className);
    return found == classes.end() ? nullptr : found->second(owner);
}
