// A peer that mirrors one control into one Qt widget. The widget belongs to the peer and
// lies in front of the siblings created before it. Bounds and visibility are mirrored
// here; each kind of control mirrors the other aspects it shows.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string_view>

#include "components/Peer.h"

class TControl;

class QtPeer : public Peer {
public:
    ~QtPeer() override;

    void changed(Aspect aspect) override;
    // Mirrors every aspect; the backend calls it once the peer is complete.
    void mirrorAll();

    QWidget* widget() const { return widget_; }
    // The widget that mirrors `control`, which has a peer of this backend.
    static QWidget* widgetOf(const TControl& control);

protected:
    QtPeer(TControl& control, QWidget* widget);

    // The widget of the control's parent, in which a new peer's widget is placed.
    static QWidget* parentWidget(const TControl& control);

    TControl& control_;

private:
    // Qt deletes a widget with its parent; the pointer notices when that came first.
    QPointer<QWidget> widget_;
};

QString toQString(std::string_view text);

// Fills the widget's background with the button face colour (clBtnFace).
void fillWithButtonFace(QWidget& widget);
