// The list box: a LineListView over the component's TStrings, so a million lines cost no
// widget, no copy and no state per row. Its caption, which a list box does not draw, is the
// list's accessible name. New lines neither scroll the view nor change its selection.
#pragma once

#include "QtPeer.h"

class LineListView;
class TListBox;

class QtListBoxPeer final : public QtPeer {
public:
    explicit QtListBoxPeer(TListBox& listBox);
    void changed(Aspect aspect) override;

private:
    LineListView& view() const;

    TListBox& listBox_;
};
