// The list box: a one-column table view over a model that reads the lines straight from
// the component's TStrings, so a million lines cost no widget and no copy. A table view
// rather than a list view: its rows have a fixed height and appending one costs the same at
// any length, where a list view lays out every row again after each insertion. New lines
// are announced as inserted rows; the view neither scrolls nor changes its selection.
#pragma once

#include <QAbstractListModel>

#include "QtPeer.h"

class TListBox;

class QtListBoxPeer final : public QtPeer {
public:
    explicit QtListBoxPeer(TListBox& listBox);
    void changed(Aspect aspect) override;

private:
    class Lines final : public QAbstractListModel {
    public:
        Lines(const TListBox& listBox, QObject* parent)
            : QAbstractListModel(parent), listBox_(listBox)
        {
        }

        int rowCount(const QModelIndex& parent) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        // Announces the lines added since the last call.
        void catchUp();

    private:
        const TListBox& listBox_;
        int rows_ = 0;
    };

    void fitItemHeight();

    TListBox& listBox_;
    Lines* lines_; // a child of the view, deleted after the view is done with it
};
