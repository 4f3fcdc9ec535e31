// Peers of the simple controls: the panel, the label, the push button and the check box.
// Input on them is only posted to the application's queue, with the moment the user made it
// (InputMoments.h); the handler runs when the loop takes the message. Buttons and check boxes carry
// their caption as accessible name, and Enter presses a focused button as Space does. The panel is
// a panel to a screen reader; the label's text is read through the text interface on request and
// never announced as it changes (see QtAccessibility.h).
#pragma once

#include "QtPeer.h"

class InputMoments;
class MessageQueue;
class QCheckBox;
class QPushButton;
class TButton;
class TCheckBox;
class TLabel;
class TPanel;

// A raised frame with a one-pixel bevel in the button face colour, without a caption.
class QtPanelPeer final : public QtPeer {
public:
    explicit QtPanelPeer(TPanel& panel);
};

// Static text; with AutoSize it takes the size of its text at its stored place.
class QtLabelPeer final : public QtPeer {
public:
    explicit QtLabelPeer(TLabel& label);
    void changed(Aspect aspect) override;
};

class QtButtonPeer final : public QtPeer {
public:
    QtButtonPeer(TButton& button, MessageQueue& queue, InputMoments& moments);
    void changed(Aspect aspect) override;

private:
    QPushButton* button() const;
};

class QtCheckBoxPeer final : public QtPeer {
public:
    QtCheckBoxPeer(TCheckBox& checkBox, MessageQueue& queue, InputMoments& moments);
    void changed(Aspect aspect) override;

private:
    QCheckBox* checkBox() const;
    TCheckBox& component_;
    bool mirroring_ = false; // setting the box to Checked, which is no input
};
