// The "Call stack" window: the last seconds of the run's call stack, drawn from a snapshot
// (watch/RecentStack.h) as StackPicture lays it out.
//
// It only draws what it is handed with display(); it reads nothing of the run itself. A new
// snapshot moves the bars already drawn inside the window system and repaints only what
// differs, so that watching up to 30 times a second sends the window system a few columns
// a time, not the whole window. It opens beside the program's main window once that is on
// the screen, as StackViewPlacement.h says, and closing it only hides it.
#pragma once

#include <QWidget>

#include "watch/RecentStack.h"

class StackViewWindow final : public QWidget {
public:
    StackViewWindow();

    // Draws `snapshot` at Qt's next paint.
    void display(StackSnapshot snapshot);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openBesideMainWindow();
    // Once the window manager has framed it: the frame it really has, kept in the work area.
    void fitFrameInWorkArea();

    StackSnapshot shot_;
    bool opened_ = false;
    bool fitted_ = false;
};
