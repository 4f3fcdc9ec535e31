/*
 * Answers a screen reader's questions about single rows and keeps the ids under which their
 * interfaces are registered. A row may outlive its list widget: the QPointer then turns null, and
 * window() gives null instead of following a dead pointer.
 */
#include "AccessibleRows.h"

#include <QWindow>

QWindow* AccessibleRow::window() const
{
    return list_ ? list_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleRow::parent() const
{
    return QAccessible::queryAccessibleInterface(list_.data());
}

QString AccessibleRow::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Name && isValid() ? name() : QString();
}

QAccessible::State AccessibleRow::state() const
{
    if (!isValid()) {
        QAccessible::State state;
        state.invalid = true;
        return state;
    }
    return rowState();
}

AccessibleRowIds::~AccessibleRowIds()
{
    for (const auto& [index, id] : ids_)
        QAccessible::deleteAccessibleInterface(id);
}

int AccessibleRowIds::indexOf(const QAccessibleInterface* row) const
{
    // The map is keyed by row, so finding an interface means resolving each id in turn.
    for (const auto& [index, id] : ids_) {
        if (QAccessible::accessibleInterface(id) == row)
            return index;
    }
    return -1;
}

void AccessibleRowIds::forget(int index)
{
    // A row that was never asked for has no entry, and nothing happens.
    if (const auto found = ids_.find(index); found != ids_.end()) {
        QAccessible::deleteAccessibleInterface(found->second);
        ids_.erase(found);
    }
}
