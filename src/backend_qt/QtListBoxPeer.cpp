#include "QtListBoxPeer.h"

#include "LineListView.h"
#include "components/TListBox.h"

QtListBoxPeer::QtListBoxPeer(TListBox& listBox)
    : QtPeer(listBox, new LineListView(*listBox.Items, parentWidget(listBox))), listBox_(listBox)
{
}

LineListView& QtListBoxPeer::view() const
{
    return *static_cast<LineListView*>(widget());
}

void QtListBoxPeer::changed(Aspect aspect)
{
    switch (aspect) {
    case Aspect::Items:
        // ItemHeight has no aspect of its own, and it matters only once there are rows.
        view().setItemHeight(listBox_.ItemHeight);
        view().linesAdded();
        break;
    case Aspect::Caption:
        view().setAccessibleName(toQString(listBox_.Caption.get()));
        break;
    default:
        QtPeer::changed(aspect);
    }
}
