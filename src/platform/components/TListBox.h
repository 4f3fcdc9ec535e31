// A single-selection, unsorted list of lines with a vertical scroll bar. New lines go to
// the end; adding one neither scrolls nor touches the selection. Its Caption is not drawn:
// it names the list for assistive technology.
#pragma once

#include "TControl.h"
#include "text/TStrings.h"

class TListBox : public TControl, private TStrings::Observer {
public:
    // Listens to its own lines, which go with it.
    explicit TListBox(TComponent* AOwner);

private:
    void added(int) override { mirror(Aspect::Items); }

    TStrings lines_;

public:
    TStrings* const Items = &lines_;
    int ItemHeight = 13;

    bool readProperty(const AnsiString& name, const FormValue& value) override;
};

// The first list box, at any depth, among the components owned by the outermost owner of
// `member` (the form, for a control on it); none when there is none.
TListBox* findListBox(const TComponent& member);
