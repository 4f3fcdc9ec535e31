// The form's window. Its client area has the form's client size and its frame sits at
// Left/Top; caption, font and button face colour come from the form. The close box and a
// resize by the user become posted messages. Showing the window sets the tab order and
// gives the focus to the form's active control.
#pragma once

#include "QtPeer.h"

class TForm;

class QtFormPeer final : public QtPeer {
public:
    explicit QtFormPeer(TForm& form);
    void changed(Aspect aspect) override;

private:
    void show();
    void focusActiveControl();

    TForm& form_;
};
