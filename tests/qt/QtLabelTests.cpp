// The label's size: with AutoSize it takes the size of its text in the window's font, from the
// label's first paint on, and keeps its stored size until then, so that no text is measured
// before the window is on the screen; without AutoSize it always has its stored size.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QWindow>

#include "QtFixture.h"
#include "components/TLabel.h"

namespace {

using QtLabel = QtFixture;

// Shows the form and runs Qt's events until its window is exposed, and so painted.
void showAndPaint(TForm* form)
{
    form->Show();
    const QWindow* window = widgetOf(form)->windowHandle();
    QElapsedTimer waited;
    waited.start();
    while (!window->isExposed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(window->isExposed());
    QCoreApplication::processEvents();
}

TEST_F(QtLabel, AnAutoSizedLabelTakesTheSizeOfItsTextOnceItHasPaintedAndItsStoredSizeBefore)
{
    auto* form = new TEmptyForm(&application);
    form->SetBounds(100, 100, 300 + TForm::FrameWidth, 100 + TForm::FrameHeight);
    auto* label = place<TLabel>(form, 10, 10, 32, 13);
    label->Caption = "a caption much longer than the stored box";
    QWidget* widget = widgetOf(label);
    EXPECT_EQ(widget->geometry(), QRect(10, 10, 32, 13)) << "fitted before the window is shown";

    showAndPaint(form);
    const int longWidth = widget->width();
    EXPECT_GE(longWidth,
              QFontMetrics(widget->font()).horizontalAdvance(toQString(label->Caption.get())));
    EXPECT_EQ(widget->size(), widget->sizeHint());

    // From then on every change fits at once, whether or not the text advances as far as the
    // one before, and on one line or more.
    for (const char* caption : {"1", "2", "10", "19", "two\nlines", "one", "12345"}) {
        SCOPED_TRACE(caption);
        label->Caption = caption;
        EXPECT_EQ(widget->size(), widget->sizeHint());
        EXPECT_LT(widget->width(), longWidth);
    }
    label->SetBounds(20, 15, 32, 13);
    EXPECT_EQ(widget->geometry(), QRect(QPoint(20, 15), widget->sizeHint()));
}

TEST_F(QtLabel, ALabelWithoutAutoSizeKeepsItsStoredSize)
{
    auto* form = new TEmptyForm(&application);
    form->SetBounds(100, 100, 300 + TForm::FrameWidth, 100 + TForm::FrameHeight);
    auto* label = new TLabel(form);
    label->AutoSize = false;
    label->SetParent(form);
    label->SetBounds(10, 10, 40, 20);
    label->Caption = "a caption much longer than the stored box";
    QWidget* widget = widgetOf(label);
    showAndPaint(form);
    EXPECT_EQ(widget->geometry(), QRect(10, 10, 40, 20));
}

} // namespace
