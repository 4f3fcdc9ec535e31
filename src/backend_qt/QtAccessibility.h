// What a screen reader is told about the application and its window, where Qt's defaults would
// mislead it. Qt's AT-SPI bridge carries it to the reader; installAccessibility, called once
// after QApplication is built, puts our answers in front of Qt's own:
// - the application bears the name a person reads; Qt would give its application name, the
//   reverse-DNS id that must stay the X window class and the desktop file's name;
// - the form's window, the backend's one top-level plain QWidget, is a window named by its
//   caption. Qt calls a plain widget a client area ("filler"): a reader did not take it for
//   the window, and got no window activation events from it;
// - a widget given a role with setAccessibleRole has that role (the panel is a panel, where
//   Qt would call a QFrame a border, "frame" to a reader);
// - a label passed to readOnRequest offers its text through the text interface whenever a
//   reader asks, has no name of its own, and sends no event when its text changes. The
//   heartbeat label changes ten times a second, and a name-change event each time would drown
//   a reader's queue; a reader asks for the text when the user moves to the label.
#pragma once

#include <QAccessible>
#include <QString>

class QLabel;
class QWidget;

void installAccessibility(const QString& applicationName);

void setAccessibleRole(QWidget& widget, QAccessible::Role role);

void readOnRequest(QLabel& label);
