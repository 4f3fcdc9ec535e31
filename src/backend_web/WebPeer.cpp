#include "WebPeer.h"

#include <stdexcept>

#include "WebBackend.h"
#include "WebPage.h"
#include "components/TButton.h"
#include "components/TCheckBox.h"
#include "components/TLabel.h"
#include "components/TListBox.h"
#include "components/TPanel.h"
#include "form/TForm.h"

namespace {

// The class the page draws the control as.
const char* pageClass(const TControl& control)
{
    if (dynamic_cast<const TForm*>(&control) != nullptr)
        return "TForm";
    if (dynamic_cast<const TPanel*>(&control) != nullptr)
        return "TPanel";
    if (dynamic_cast<const TLabel*>(&control) != nullptr)
        return "TLabel";
    if (dynamic_cast<const TButton*>(&control) != nullptr)
        return "TButton";
    if (dynamic_cast<const TCheckBox*>(&control) != nullptr)
        return "TCheckBox";
    if (dynamic_cast<const TListBox*>(&control) != nullptr)
        return "TListBox";
    throw std::logic_error("no page peer for the control " + control.Name);
}

int peerId(const TControl* control)
{
    return control != nullptr ? static_cast<const WebPeer*>(control->peer())->id() : -1;
}

} // namespace

WebPeer::WebPeer(WebBackend& backend, TControl& control)
    : backend_(backend), control_(control), id_(backend.controlAdded(control))
{
    vantrelPageControl(id_, peerId(control.Parent()), pageClass(control), control.Name.c_str());
}

WebPeer::~WebPeer()
{
    vantrelPageGone(id_);
    backend_.controlGone(id_);
}

void WebPeer::mirrorAll()
{
    for (const Aspect aspect :
         {Aspect::Bounds, Aspect::Caption, Aspect::Checked, Aspect::Items, Aspect::Visible})
        changed(aspect);
}

void WebPeer::changed(Aspect aspect)
{
    switch (aspect) {
    case Aspect::Bounds:
        // A window is placed by its client area, which its children's bounds are relative to.
        vantrelPageBounds(id_, control_.Left, control_.Top, control_.ClientWidth(),
                          control_.ClientHeight());
        break;
    case Aspect::Caption:
        vantrelPageCaption(id_, control_.Caption.get().c_str());
        break;
    case Aspect::Checked:
        if (const auto* checkBox = dynamic_cast<const TCheckBox*>(&control_))
            vantrelPageChecked(id_, checkBox->Checked);
        break;
    case Aspect::Items:
        sendLines();
        break;
    case Aspect::Visible:
        if (control_.Parent() == nullptr && control_.Visible)
            sendTabOrder();
        vantrelPageVisible(id_, control_.Visible);
        break;
    case Aspect::Focus:
        if (const auto* form = dynamic_cast<const TForm*>(&control_);
            form != nullptr && form->ActiveControl() != nullptr)
            vantrelPageFocus(peerId(form->ActiveControl()));
        break;
    }
}

void WebPeer::sendLines()
{
    const auto* listBox = dynamic_cast<const TListBox*>(&control_);
    if (listBox == nullptr)
        return;
    for (; linesSent_ < listBox->Items->Count(); ++linesSent_) {
        const std::string_view line = (*listBox->Items)[linesSent_];
        vantrelPageLine(id_, line.data(), static_cast<int>(line.size()));
    }
}

void WebPeer::sendTabOrder()
{
    int order = 0;
    for (const TControl* stop : control_.tabList())
        vantrelPageTabOrder(peerId(stop), order++);
}
