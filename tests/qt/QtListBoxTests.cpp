// The list box mirrors its lines through a view over the component's strings: every line
// appears as a row of the stored item height once the pump ran, adding lines neither
// scrolls the view nor moves the selection, and the keys move the selection by rows.
#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <string>

#include "QtFixture.h"
#include "backend_qt/LineListView.h"
#include "components/TListBox.h"

namespace {

class QtListBox : public QtFixture {
protected:
    // A list box filling a form, with `lines` lines added and shown by one pump call.
    LineListView* showLines(int lines)
    {
        TForm* form = newForm(300, 200);
        listBox = place<TListBox>(form, 0, 0, 300, 200);
        for (int i = 0; i < lines; ++i)
            listBox->Items->Add("line " + std::to_string(i));
        application.ProcessMessages();
        return static_cast<LineListView*>(widgetOf(listBox));
    }

    TListBox* listBox = nullptr;
};

void press(QWidget* widget, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

TEST_F(QtListBox, AddedLinesBecomeRowsWithoutScrollingOrMovingTheSelection)
{
    LineListView* view = showLines(100);
    view->selectRow(3);
    view->verticalScrollBar()->setValue(0);

    for (int i = 100; i < 1000; ++i)
        listBox->Items->Add("line " + std::to_string(i));
    EXPECT_EQ(view->rowCount(), 100) << "the view catches up in the pump, not in Add";
    application.ProcessMessages();

    ASSERT_EQ(view->rowCount(), 1000);
    EXPECT_EQ(view->text(999), "line 999");
    EXPECT_EQ(view->currentRow(), 3);
    EXPECT_EQ(view->selectedRow(), 3);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(view->rowRect(1).top() - view->rowRect(0).top(), listBox->ItemHeight);
    EXPECT_EQ(view->rowAt(listBox->ItemHeight * 2 + 1), 2);
}

TEST_F(QtListBox, ScrolledToTheEndTheViewStaysWhereItIsAsLinesArrive)
{
    LineListView* view = showLines(100);
    QScrollBar& bar = *view->verticalScrollBar();
    bar.setValue(bar.maximum());
    const int end = bar.value();

    listBox->Items->Add("one more");
    application.ProcessMessages();

    EXPECT_EQ(bar.value(), end);
    EXPECT_EQ(bar.maximum(), end + 1);
}

TEST_F(QtListBox, KeysMoveTheSelectionByRowsAndPagesAndKeepItInView)
{
    LineListView* view = showLines(500);
    const int page = view->viewport()->height() / listBox->ItemHeight;

    struct Case {
        Qt::Key key;
        int row;
    };
    const Case cases[] = {
        {Qt::Key_Home, 0},  {Qt::Key_Down, 1},   {Qt::Key_PageDown, 1 + page}, {Qt::Key_Up, page},
        {Qt::Key_End, 499}, {Qt::Key_Down, 499}, {Qt::Key_PageUp, 499 - page}, {Qt::Key_Home, 0},
        {Qt::Key_Up, 0},
    };
    for (const Case& c : cases) {
        press(view, c.key);
        EXPECT_EQ(view->selectedRow(), c.row) << "key " << c.key;
        EXPECT_EQ(view->currentRow(), c.row);
        const int top = view->verticalScrollBar()->value();
        EXPECT_TRUE(c.row >= top && c.row < top + page) << "row " << c.row << " top " << top;
    }
}

// What the window system was last given of `widget`: its pixels in the window's backing
// store, as the screen shows them, not a fresh rendering.
QImage shownPixels(QWidget* widget)
{
    QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->screen()
        ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(QtListBox, TheScrollBarShowsWhatAFullRepaintWouldAsLinesShrinkItsSlider)
{
    // From a slider that fills most of the bar to one near its least length, a line at a
    // time, and on past it where a line no longer moves a pixel; at the top, in the middle
    // and at the end, where the slider's other edge moves or it moves as a whole, and kept at
    // the end, where the arrow there is enabled again by every line.
    struct Case {
        const char* name;
        int scrolledTo; // per mille of the range, before the lines are added
        bool everyLine; // scrolled so before every line
    };
    for (const Case& c : {Case{"at the top", 0, false}, Case{"in the middle", 500, false},
                          Case{"at the end", 1000, false}, Case{"kept at the end", 1000, true}}) {
        LineListView* view = showLines(16);
        QScrollBar& bar = *view->verticalScrollBar();
        for (int i = 16; i < 400; ++i) {
            if (i == 40 || (c.everyLine && i > 40))
                bar.setValue(bar.maximum() * c.scrolledTo / 1000);
            listBox->Items->Add("line " + std::to_string(i));
            application.ProcessMessages();
            if (!bar.isVisible())
                continue;
            const QImage shown = shownPixels(&bar);
            const QImage fresh = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), fresh.size());
            ASSERT_EQ(shown, fresh) << c.name << ", after line " << i << ", slider at "
                                    << bar.value() << " of " << bar.maximum();
        }
        delete listBox->Owner();
    }
}

} // namespace
