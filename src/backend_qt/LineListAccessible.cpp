/*
 * Gives Qt's accessibility layer a list interface for a LineListView and a child interface per
 * row, whose text, place and state are read from the view when asked. The factory makes the list,
 * and the list hands out rows through rows_. Announcements take the same path from the view's
 * side: they query the list, ask it for the row as a child, and send an event about that child.
 */
#include "LineListAccessible.h"

#include <QAccessibleWidget>
#include <QScrollBar>

#include "AccessibleRows.h"
#include "LineListView.h"

namespace {

class RowAccessible final : public AccessibleRow {
public:
    RowAccessible(LineListView* view, int row) : AccessibleRow(view, row) {}

    // The overrides below use view() and the row number unchecked, so they rely on this having
    // held.
    bool isValid() const override { return view() != nullptr && row() < view()->rowCount(); }

protected:
    QString name() const override { return view()->text(row()); }
    QRect place() const override
    {
        const QRect place = view()->rowRect(row());
        return {view()->viewport()->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::State rowState() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        state.selected = view()->selectedRow() == row();
        state.focused = view()->currentRow() == row() && view()->hasFocus();
        // A row that shows even in part counts as on screen, since rowShown includes the cut-off
        // last row.
        state.offscreen = state.invisible = !view()->rowShown(row());
        return state;
    }

private:
    LineListView* view() const { return static_cast<LineListView*>(list()); }
};

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(LineListView* view) : QAccessibleWidget(view, QAccessible::List) {}

    int childCount() const override { return view().rowCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= view().rowCount())
            return nullptr;
        return rows_.row(index, [&] { return new RowAccessible(&view(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return rows_.indexOf(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = view().viewport()->mapFromGlobal(QPoint(x, y));
        // The scroll bar and the frame lie outside the viewport, so a point there hits no row.
        // Below the last row, rowAt gives -1, which child turns into null.
        if (!view().viewport()->rect().contains(at))
            return nullptr;
        return child(view().rowAt(at.y()));
    }
    QAccessibleInterface* focusChild() const override
    {
        // With no current row this asks for child -1, which is null.
        return view().hasFocus() ? child(view().currentRow()) : nullptr;
    }

private:
    LineListView& view() const { return *static_cast<LineListView*>(widget()); }

    mutable AccessibleRowIds rows_;
};

QAccessibleInterface* lineListFactory(const QString&, QObject* object)
{
    auto* view = dynamic_cast<LineListView*>(object);
    // Null for other kinds of object leaves them to Qt's remaining factories.
    return view == nullptr ? nullptr : new ListAccessible(view);
}

void announce(LineListView& view, int row, QAccessible::Event kind)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    QAccessibleInterface* item = list == nullptr ? nullptr : list->child(row);
    if (item == nullptr)
        return;
    QAccessibleEvent event(item, kind);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void installLineListAccessibility()
{
    // A static local is initialised once, so the factory is installed a single time however many
    // views are made.
    static const bool installed = (QAccessible::installFactory(lineListFactory), true);
    (void)installed;
}

void announceLinesAdded(LineListView& view, int newestRow)
{
    // Qt's AT-SPI bridge sends children-changed:add for a created object, with the parent's
    // child count; it passes table model changes on to no one.
    announce(view, newestRow, QAccessible::ObjectCreated);
}

void announceLineFocused(LineListView& view, int row)
{
    announce(view, row, QAccessible::Focus);
}

void announceLineSelected(LineListView& view, int row)
{
    announce(view, row, QAccessible::Selection);
}
