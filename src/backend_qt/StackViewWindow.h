// The "Call stack" window: the last seconds of the run's call stack, drawn from a snapshot
// (watch/RecentStack.h). Time runs to the right, now at the right edge, and the stack grows
// upwards, one row per nesting level, the outermost at the bottom; rows shrink as the stack
// deepens so that a standstill's staircase stays in view. Each bar is coloured by its states
// as the replay tool's picture is (watch/StateColours.h), and a standstill's waiting run and
// holder are outlined.
//
// It only draws what it is handed with display(); it reads nothing of the run itself. It opens
// beside the program's main window once that is on the screen, and closing it only hides it.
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

    StackSnapshot shot_;
    bool opened_ = false;
};
