#include "QtPeer.h"

#include <algorithm>

#include "components/TControl.h"

QtPeer::QtPeer(TControl& control, QWidget* widget) : control_(control), widget_(widget)
{
    // Creation order is stacking order: a later sibling lies in front.
    widget->raise();
}

QtPeer::~QtPeer()
{
    delete widget_.data();
}

QWidget* QtPeer::widgetOf(const TControl& control)
{
    return static_cast<QtPeer*>(control.peer())->widget();
}

QWidget* QtPeer::parentWidget(const TControl& control)
{
    return control.Parent() == nullptr ? nullptr : widgetOf(*control.Parent());
}

void QtPeer::changed(Aspect aspect)
{
    switch (aspect) {
    case Aspect::Bounds:
        widget_->setGeometry(control_.Left, control_.Top, std::max(0, control_.Width.get()),
                             std::max(0, control_.Height.get()));
        break;
    case Aspect::Visible:
        widget_->setVisible(control_.Visible);
        break;
    default:
        break;
    }
}

void QtPeer::mirrorAll()
{
    for (Aspect aspect : {Aspect::Caption, Aspect::Bounds, Aspect::Checked, Aspect::Items,
                          Aspect::Visible, Aspect::Focus})
        changed(aspect);
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void fillWithButtonFace(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}
