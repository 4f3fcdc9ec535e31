#include "QtListBoxPeer.h"

#include <QHeaderView>
#include <QTableView>

#include "components/TListBox.h"

int QtListBoxPeer::Lines::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant QtListBoxPeer::Lines::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_)
        return {};
    return toQString((*listBox_.Items)[index.row()]);
}

void QtListBoxPeer::Lines::catchUp()
{
    const int count = listBox_.Items->Count();
    if (count <= rows_)
        return;
    beginInsertRows({}, rows_, count - 1);
    rows_ = count;
    endInsertRows();
}

QtListBoxPeer::QtListBoxPeer(TListBox& listBox)
    : QtPeer(listBox, new QTableView(parentWidget(listBox))), listBox_(listBox),
      lines_(new Lines(listBox, widget()))
{
    auto* table = static_cast<QTableView*>(widget());
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideNone);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control instead of walking its cells.
    table->setTabKeyNavigation(false);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setModel(lines_);
}

void QtListBoxPeer::changed(Aspect aspect)
{
    if (aspect != Aspect::Items) {
        QtPeer::changed(aspect);
        return;
    }
    fitItemHeight();
    lines_->catchUp();
}

void QtListBoxPeer::fitItemHeight()
{
    // ItemHeight has no aspect of its own, and it matters only once there are rows.
    QHeaderView* rows = static_cast<QTableView*>(widget())->verticalHeader();
    if (rows->defaultSectionSize() == listBox_.ItemHeight)
        return;
    rows->setMinimumSectionSize(listBox_.ItemHeight);
    rows->setDefaultSectionSize(listBox_.ItemHeight);
}
