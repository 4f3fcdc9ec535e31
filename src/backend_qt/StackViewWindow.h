// The "Call stack" window: the last seconds of the run's call stack, drawn from a snapshot
// (watch/RecentStack.h) as StackPicture lays it out, under a line of text that says in words
// what the stack is doing now (watch/StackSummary.h).
//
// It only draws what it is handed with display(); it reads nothing of the run itself. A new
// snapshot moves the bars already drawn inside the window system and repaints only what
// differs, so that watching up to 30 times a second sends the window system a few columns
// a time, not the whole window; the line of text, a label, repaints only when its words
// change. A screen reader finds that label, read through its text interface and told as a
// text change when its words change, and the rows as a list (StackRowList.h), told
// only as they change. It opens beside the program's main window once that is on the
// screen, as StackViewPlacement.h says, and closing it only hides it.
#pragma once

#include <QLabel>
#include <QWidget>

#include "StackPicture.h"
#include "StackRowList.h"
#include "watch/RecentStack.h"

class StackViewWindow final : public QWidget {
public:
    StackViewWindow();

    // Draws `snapshot` at Qt's next paint.
    void display(StackSnapshot snapshot);

    // The line of text above the plot.
    const QLabel& textLine() const { return textLine_; }
    const StackRowList& rowList() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openBesideMainWindow();
    // Once the window manager has framed it: the frame it really has, kept in the work area.
    void fitFrameInWorkArea();
    void describe(const StackPicture& picture);
    // Places the line of text and the rows where `picture` leaves room for them.
    void layOut(const StackPicture& picture);

    StackSnapshot shot_;
    QLabel textLine_;
    StackRowList rows_;
    bool opened_ = false;
    bool fitted_ = false;
};
