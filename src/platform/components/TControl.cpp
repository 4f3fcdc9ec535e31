#include "TControl.h"

#include <algorithm>

#include "FormValue.h"
#include "loop/MessageLoop.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl()
{
    // Owned components go first, while this control's peer still holds theirs.
    DestroyComponents();
    MessageLoop::current().queue().forget(this);
    SetParent(nullptr);
    peer_.reset();
}

void TControl::SetParent(TControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_ != nullptr)
        std::erase(parent_->controls_, this);
    parent_ = parent;
    if (parent_ == nullptr)
        return;
    parent_->controls_.push_back(this);
    if (peer_ == nullptr)
        createPeer();
    if (Align != alNone)
        parent_->alignControls();
}

void TControl::createPeer()
{
    peer_ = PeerFactory::current().createPeer(*this);
}

void TControl::mirror(Aspect aspect)
{
    if (peer_ != nullptr)
        peer_->changed(aspect);
}

bool TControl::storeBounds(int left, int top, int width, int height)
{
    const bool resized = width != Width || height != Height;
    Left.value_ = left;
    Top.value_ = top;
    Width.value_ = width;
    Height.value_ = height;
    return resized;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == Left && top == Top && width == Width && height == Height)
        return;
    const bool resized = storeBounds(left, top, width, height);
    mirror(Aspect::Bounds);
    if (resized)
        alignControls();
}

void TControl::adoptBounds(int left, int top, int width, int height)
{
    if (storeBounds(left, top, width, height))
        alignControls();
}

void TControl::SetCaption(AnsiString value)
{
    if (value == Caption.get())
        return;
    Caption.value_ = std::move(value);
    mirror(Aspect::Caption);
}

void TControl::SetAlign(TAlign value)
{
    if (value == Align)
        return;
    Align.value_ = value;
    if (parent_ != nullptr)
        parent_->alignControls();
}

void TControl::SetVisible(bool value)
{
    if (value == Visible)
        return;
    Visible.value_ = value;
    mirror(Aspect::Visible);
}

void TControl::alignControls()
{
    int top = 0;
    for (TControl* child : controls_) {
        if (child->Align == alTop) {
            child->SetBounds(0, top, ClientWidth(), child->Height);
            top += child->Height;
        }
    }
    for (TControl* child : controls_) {
        if (child->Align == alClient)
            child->SetBounds(0, top, ClientWidth(), std::max(0, ClientHeight() - top));
    }
}

void TControl::dispatch(const Message&) {}

std::vector<TControl*> TControl::tabList() const
{
    std::vector<TControl*> ordered = controls_;
    std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder < b->TabOrder;
    });
    std::vector<TControl*> list;
    for (TControl* child : ordered) {
        if (child->TabStop)
            list.push_back(child);
        const std::vector<TControl*> nested = child->tabList();
        list.insert(list.end(), nested.begin(), nested.end());
    }
    return list;
}

bool TControl::readProperty(const AnsiString& name, const FormValue& value)
{
    if (name == "Left")
        Left = value.asInt();
    else if (name == "Top")
        Top = value.asInt();
    else if (name == "Width")
        Width = value.asInt();
    else if (name == "Height")
        Height = value.asInt();
    else if (name == "Caption")
        Caption = value.asString();
    else if (name == "TabOrder")
        TabOrder = value.asInt();
    else if (name == "Align") {
        const AnsiString& align = value.asIdentifier();
        if (align == "alNone")
            Align = alNone;
        else if (align == "alTop")
            Align = alTop;
        else if (align == "alClient")
            Align = alClient;
        else
            throw EReadError("unknown alignment " + align);
    } else
        return TComponent::readProperty(name, value);
    return true;
}
