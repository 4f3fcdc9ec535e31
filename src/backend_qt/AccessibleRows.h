// The rows of a list-like widget as a screen reader sees them: each row a list item with no
// object and no children of its own, named by its text, and the list's registry of the row
// interfaces it has handed out, each made once and kept until the list or the row goes. The
// event log (LineListAccessible.h) and the call-stack window's rows (StackRowList.h) say what
// a row's text, place and state are.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <unordered_map>

class AccessibleRow : public QAccessibleInterface {
public:
    AccessibleRow(QWidget* list, int row) : list_(list), row_(row) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return isValid() ? place() : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

protected:
    // Asked only while the row is valid: its text, its place on the screen, its state.
    virtual QString name() const = 0;
    virtual QRect place() const = 0;
    virtual QAccessible::State rowState() const = 0;

    QWidget* list() const { return list_.data(); }
    int row() const { return row_; }

private:
    QPointer<QWidget> list_;
    int row_;
};

class AccessibleRowIds {
public:
    AccessibleRowIds() = default;
    AccessibleRowIds(const AccessibleRowIds&) = delete;
    AccessibleRowIds& operator=(const AccessibleRowIds&) = delete;
    ~AccessibleRowIds();

    // The interface of row `index`, made by `make` the first time it is asked for.
    template <class Make> QAccessibleInterface* row(int index, Make make)
    {
        auto found = ids_.find(index);
        if (found == ids_.end())
            found = ids_.emplace(index, QAccessible::registerAccessibleInterface(make())).first;
        return QAccessible::accessibleInterface(found->second);
    }
    // The row of an interface handed out, or -1.
    int indexOf(const QAccessibleInterface* row) const;
    // Forgets the interface of `index`, once a reader has been told the row went.
    void forget(int index);

private:
    std::unordered_map<int, QAccessible::Id> ids_;
};
