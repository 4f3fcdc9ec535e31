#include "LineListAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <unordered_map>

#include "LineListView.h"

namespace {

class RowAccessible final : public QAccessibleInterface {
public:
    RowAccessible(LineListView* view, int row) : view_(view), row_(row) {}

    bool isValid() const override { return view_ && row_ < view_->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? view_->text(row_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect row = view_->rowRect(row_);
        return {view_->viewport()->mapToGlobal(row.topLeft()), row.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = view_->selectedRow() == row_;
        state.focused = view_->currentRow() == row_ && view_->hasFocus();
        state.offscreen = state.invisible = !view_->rowShown(row_);
        return state;
    }

private:
    QPointer<LineListView> view_;
    int row_;
};

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(LineListView* view) : QAccessibleWidget(view, QAccessible::List) {}

    ~ListAccessible() override
    {
        for (const auto& [row, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return view().rowCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= view().rowCount())
            return nullptr;
        auto found = rows_.find(index);
        if (found == rows_.end()) {
            auto* row = new RowAccessible(&view(), index);
            found = rows_.emplace(index, QAccessible::registerAccessibleInterface(row)).first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [row, id] : rows_) {
            if (QAccessible::accessibleInterface(id) == child)
                return row;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = view().viewport()->mapFromGlobal(QPoint(x, y));
        if (!view().viewport()->rect().contains(at))
            return nullptr;
        return child(view().rowAt(at.y()));
    }
    QAccessibleInterface* focusChild() const override
    {
        return view().hasFocus() ? child(view().currentRow()) : nullptr;
    }

private:
    LineListView& view() const { return *static_cast<LineListView*>(widget()); }

    mutable std::unordered_map<int, QAccessible::Id> rows_;
};

QAccessibleInterface* lineListFactory(const QString&, QObject* object)
{
    auto* view = dynamic_cast<LineListView*>(object);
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
