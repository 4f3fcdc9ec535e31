// The form's window. Its client area has the form's client size and its frame sits at
// Left/Top, moved only as far as needed to keep the whole window on the screen's available
// area; caption, font and button face colour come from the form. The close box, and every
// move or resize by the user or the window manager (maximize and restore included), become
// posted messages. Showing the window sets the tab order and gives the focus to the form's
// active control.
#pragma once

#include "QtPeer.h"

class MessageQueue;
class TForm;

class QtFormPeer final : public QtPeer {
public:
    QtFormPeer(TForm& form, MessageQueue& queue);
    void changed(Aspect aspect) override;

private:
    void place();
    void show();
    void focusActiveControl();

    TForm& form_;
};
