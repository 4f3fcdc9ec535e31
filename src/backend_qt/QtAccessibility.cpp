#include "QtAccessibility.h"

#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QVariant>

namespace {

// Dynamic properties by which a peer marks its widget; the factory reads them.
constexpr const char* RoleProperty = "vantrelAccessibleRole";
constexpr const char* ReadOnRequestProperty = "vantrelReadOnRequest";

QString& applicationNameForReaders()
{
    static QString name;
    return name;
}

class NamedApplication final : public QAccessibleApplication {
public:
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return applicationNameForReaders();
        return QAccessibleApplication::text(t);
    }
};

// A label whose text is read through the text interface. It has no name: a name would either
// go stale in a reader's cache or have to be announced at each change.
class ReadOnRequestLabel final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnRequestLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString();
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Static text has no caret and no selection.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = label()->text();
        if (startOffset < 0 || endOffset < startOffset || startOffset > all.size())
            return QString();
        return all.mid(startOffset, endOffset - startOffset);
    }

    int characterCount() const override { return static_cast<int>(label()->text().size()); }

    QRect characterRect(int offset) const override
    {
        const QString all = label()->text();
        if (offset < 0 || offset >= all.size())
            return QRect();
        // The label's text is one plain line, drawn at its left, centred in its height.
        const QFontMetrics metrics(label()->font());
        const QRect contents = label()->contentsRect();
        const int left = contents.left() + metrics.horizontalAdvance(all.left(offset));
        const int top = contents.top() + (contents.height() - metrics.height()) / 2;
        const QRect local(left, top, metrics.horizontalAdvance(all.at(offset)), metrics.height());
        return local.translated(label()->mapToGlobal(QPoint(0, 0)));
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        for (int offset = 0; offset < characterCount(); ++offset)
            if (characterRect(offset).contains(point))
                return offset;
        return -1;
    }

    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

// Called by Qt for each class of the object's class chain, most derived first, before Qt's own
// factory for that class; nothing returned means Qt decides.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (object == qApp)
        return new NamedApplication;
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(ReadOnRequestProperty).toBool())
        if (auto* label = qobject_cast<QLabel*>(widget))
            return new ReadOnRequestLabel(label);
    const QVariant role = widget->property(RoleProperty);
    if (role.isValid())
        return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
    // Error boxes and other dialogs have classes of their own, which Qt names first.
    if (widget->isWindow() && className == QLatin1String("QWidget"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void installAccessibility(const QString& applicationName)
{
    applicationNameForReaders() = applicationName;
    // The factory installed last is asked first.
    QAccessible::installFactory(accessibleFor);
}

void setAccessibleRole(QWidget& widget, QAccessible::Role role)
{
    widget.setProperty(RoleProperty, static_cast<int>(role));
}

void readOnRequest(QLabel& label)
{
    label.setProperty(ReadOnRequestProperty, true);
    // QLabel reports each new text as a name change unless the widget has an accessible name;
    // it gets one, which the interface above does not show.
    label.setAccessibleName(QStringLiteral("label"));
}
