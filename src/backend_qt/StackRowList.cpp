#include "StackRowList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

class RowAccessible final : public QAccessibleInterface {
public:
    RowAccessible(StackRowList* list, int row) : list_(list), row_(row) {}

    bool isValid() const override { return list_ && row_ < static_cast<int>(list_->rows().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? list_->rows()[row_].text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect place = list_->rows()[row_].place;
        return {list_->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        state.readOnly = true;
        return state;
    }

private:
    QPointer<StackRowList> list_;
    int row_;
};

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(StackRowList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ListAccessible() override
    {
        for (const auto& [row, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(list().rows().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto found = rows_.find(index);
        if (found == rows_.end())
            found = rows_
                        .emplace(index, QAccessible::registerAccessibleInterface(
                                            new RowAccessible(&list(), index)))
                        .first;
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
        const QPoint at = list().mapFromGlobal(QPoint(x, y));
        for (int row = 0; row < childCount(); ++row) {
            if (list().rows()[row].place.contains(at))
                return child(row);
        }
        return nullptr;
    }
    // Forgets the interface of `row`, once a reader has been told it went.
    void forget(int row)
    {
        if (const auto found = rows_.find(row); found != rows_.end()) {
            QAccessible::deleteAccessibleInterface(found->second);
            rows_.erase(found);
        }
    }

private:
    StackRowList& list() const { return *static_cast<StackRowList*>(widget()); }

    mutable std::unordered_map<int, QAccessible::Id> rows_;
};

QAccessibleInterface* rowListFactory(const QString&, QObject* object)
{
    auto* list = dynamic_cast<StackRowList*>(object);
    return list == nullptr ? nullptr : new ListAccessible(list);
}

void tell(QAccessibleInterface* list, int row, QAccessible::Event kind)
{
    if (QAccessibleInterface* item = list->child(row)) {
        QAccessibleEvent event(item, kind);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

StackRowList::StackRowList(QWidget* parent) : QWidget(parent)
{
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
        if (rows_[row].text == before[row].text)
            continue;
        tell(list, row, QAccessible::ObjectDestroyed);
        list->forget(row);
        tell(list, row, QAccessible::ObjectCreated);
    }
    for (int row = kept; row < static_cast<int>(rows_.size()); ++row)
        tell(list, row, QAccessible::ObjectCreated);
}
