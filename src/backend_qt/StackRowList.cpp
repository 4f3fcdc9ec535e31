/*
 * Shows a screen reader a list with one item per row, over a widget that paints nothing itself. Qt
 * reaches the list's interface through the factory; that interface has row interfaces made as they
 * are asked for, and both read words and places from the widget's current rows. setRows() replaces
 * those rows and orders its events around the replacement: removed rows are told of while the old
 * data is in place, added ones once the new data is.
 */
#include "StackRowList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>
#include <utility>

#include "AccessibleRows.h"

namespace {

class RowAccessible final : public AccessibleRow {
public:
    RowAccessible(StackRowList* list, int row) : AccessibleRow(list, row) {}

    bool isValid() const override
    {
        // A reader may hold an item after its row has gone: when 5 rows become 3, the items for
        // rows 3 and 4 turn invalid. name() and place() index the rows directly, so they count on
        // this being true.
        return rowList() != nullptr && row() < static_cast<int>(rowList()->rows().size());
    }

protected:
    QString name() const override { return rowList()->rows()[row()].text; }
    QRect place() const override
    {
        const QRect place = rowList()->rows()[row()].place;
        // Accessibility rectangles are in screen coordinates, the stored place in the list's own.
        return {rowList()->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::State rowState() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    StackRowList* rowList() const { return static_cast<StackRowList*>(list()); }
};

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(StackRowList* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return static_cast<int>(list().rows().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return rows_.row(index, [&] { return new RowAccessible(&list(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return rows_.indexOf(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Qt asks with a screen position, so it is brought into the widget's coordinates, in which
        // the rows' places are kept.
        const QPoint at = list().mapFromGlobal(QPoint(x, y));
        for (int row = 0; row < childCount(); ++row) {
            if (list().rows()[row].place.contains(at))
                return child(row);
        }
        return nullptr;
    }
    // Forgets the interface of `row`, once a reader has been told it went.
    void forget(int row) { rows_.forget(row); }

private:
    StackRowList& list() const { return *static_cast<StackRowList*>(widget()); }

    // Mutable because child() is const, yet may have to make a row's interface.
    mutable AccessibleRowIds rows_;
};

QAccessibleInterface* rowListFactory(const QString&, QObject* object)
{
    auto* list = dynamic_cast<StackRowList*>(object);
    // Null tells Qt that this factory does not serve the object, and Qt goes on to its others.
    return list == nullptr ? nullptr : new ListAccessible(list);
}

void tell(QAccessibleInterface* list, int row, QAccessible::Event kind)
{
    // child() answers by the rows held at this moment, so an index past them sends nothing. A
    // removal must therefore be told before the rows are replaced, an addition after.
    if (QAccessibleInterface* item = list->child(row)) {
        QAccessibleEvent event(item, kind);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

StackRowList::StackRowList(QWidget* parent) : QWidget(parent)
{
    // A static is initialised once, so the factory is installed once however many lists are made;
    // the comma gives the void call a value to store.
    static const bool installed = (QAccessible::installFactory(rowListFactory), true);
    (void)installed;
    setAccessibleName("Stack rows");
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

StackRowList::~StackRowList() = default;

void StackRowList::setRows(std::vector<Row> rows)
{
    auto* list = QAccessible::isActive()
                     ? dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(this))
                     : nullptr;
    // Rows below this index exist before and after. From 5 rows to 3 it is 3, and rows 4 and 3 are
    // told as gone, last first; from 3 to 5 it is 3 again, and rows 3 and 4 are told as created at
    // the end.
    const int kept = static_cast<int>(std::min(rows_.size(), rows.size()));
    const int earlier = static_cast<int>(rows_.size());
    // A row that goes is told of while its interface still answers.
    for (int row = earlier - 1; list != nullptr && row >= kept; --row)
        tell(list, row, QAccessible::ObjectDestroyed);
    const std::vector<Row> before = std::exchange(rows_, std::move(rows));
    if (list == nullptr)
        return;
    for (int row = kept; row < earlier; ++row)
        list->forget(row);
    // A reader caches a row's name by its object: new words come as a new row.
    for (int row = 0; row < kept; ++row) {
        // Only words are compared: a row that merely moved keeps its interface, which reads the
        // new place when asked.
        if (rows_[row].text == before[row].text)
            continue;
        tell(list, row, QAccessible::ObjectDestroyed);
        list->forget(row);
        tell(list, row, QAccessible::ObjectCreated);
    }
    for (int row = kept; row < static_cast<int>(rows_.size()); ++row)
        tell(list, row, QAccessible::ObjectCreated);
}
