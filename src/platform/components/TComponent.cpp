#include "TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_ != nullptr)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_ != nullptr)
        std::erase(owner_->components_, this);
}

void TComponent::DestroyComponents()
{
    while (!components_.empty())
        delete components_.back(); // its destructor removes it from the list
}

bool TComponent::readProperty(const AnsiString&, const FormValue&)
{
    return false;
}

bool TComponent::bindEvent(const AnsiString&, TNotifyEvent)
{
    return false;
}
