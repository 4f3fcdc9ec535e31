#include "QtPeerFactory.h"

#include <stdexcept>

#include "QtControlPeers.h"
#include "QtFormPeer.h"
#include "QtListBoxPeer.h"
#include "components/TButton.h"
#include "components/TCheckBox.h"
#include "components/TLabel.h"
#include "components/TListBox.h"
#include "components/TPanel.h"
#include "form/TForm.h"

std::unique_ptr<QtPeer> newQtPeer(TControl& control, MessageQueue& queue, InputMoments& moments)
{
    if (auto* form = dynamic_cast<TForm*>(&control))
        return std::make_unique<QtFormPeer>(*form, queue);
    if (auto* panel = dynamic_cast<TPanel*>(&control))
        return std::make_unique<QtPanelPeer>(*panel);
    if (auto* label = dynamic_cast<TLabel*>(&control))
        return std::make_unique<QtLabelPeer>(*label);
    if (auto* button = dynamic_cast<TButton*>(&control))
        return std::make_unique<QtButtonPeer>(*button, queue, moments);
    if (auto* checkBox = dynamic_cast<TCheckBox*>(&control))
        return std::make_unique<QtCheckBoxPeer>(*checkBox, queue, moments);
    if (auto* listBox = dynamic_cast<TListBox*>(&control))
        return std::make_unique<QtListBoxPeer>(*listBox);
    throw std::logic_error("no Qt peer for the control " + control.Name);
}
