// The form's window and the window manager: the window first appears at the stored place,
// moved only as far as needed to lie whole on the screen's available area (at any scale
// factor, as the run chooses), and the form's bounds follow every move and resize made
// from outside, without the window ever being moved back.
#include <QGuiApplication>
#include <QScreen>
#include <functional>

#include "QtFixture.h"

namespace {

using QtWindow = QtFixture;

struct Place {
    int left, top, width, height;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << "(" << p.left << ", " << p.top << ", " << p.width << "x" << p.height << ")";
}

Place windowPlace(const TForm* form)
{
    const QWidget* window = widgetOf(form);
    return {window->x(), window->y(), window->width(), window->height()};
}

Place formPlace(const TForm* form)
{
    return {form->Left, form->Top, form->ClientWidth(), form->ClientHeight()};
}

TEST_F(QtWindow, TheStoredPlaceIsMovedOnlyAsFarAsNeededToKeepTheWholeWindowOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int frameRight = area.right() + 1;
    const int frameBottom = area.bottom() + 1;
    struct Case {
        const char* name;
        Place stored; // frame position, client size
        QPoint expected;
    };
    const Case cases[] = {
        {"inside the area",
         {area.left() + 20, area.top() + 10, 100, 50},
         {area.left() + 20, area.top() + 10}},
        {"over the right and bottom edges",
         {frameRight - 60, frameBottom - 40, 100, 50},
         {frameRight - 100 - TForm::FrameWidth, frameBottom - 50 - TForm::FrameHeight}},
        {"above and left of the area",
         {area.left() - 30, area.top() - 20, 100, 50},
         {area.left(), area.top()}},
        {"larger than the area",
         {area.left() + 10, area.top() + 10, area.width(), area.height()},
         {area.left(), area.top()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* form = new TEmptyForm(&application);
        form->SetBounds(c.stored.left, c.stored.top, c.stored.width + TForm::FrameWidth,
                        c.stored.height + TForm::FrameHeight);
        form->Show();
        QCoreApplication::processEvents();
        application.ProcessMessages();

        EXPECT_EQ(windowPlace(form),
                  (Place{c.expected.x(), c.expected.y(), c.stored.width, c.stored.height}));
        // The form knows where its window really is.
        EXPECT_EQ(formPlace(form), windowPlace(form));
        delete form;
    }
}

TEST_F(QtWindow, TheFormFollowsMovesAndResizesFromOutsideAndAResizeNeverMovesTheWindow)
{
    // Small enough to fit the offscreen screen at scale 2.
    TForm* form = newForm(150, 100);
    QWidget* window = widgetOf(form);
    application.ProcessMessages();
    ASSERT_EQ(windowPlace(form), (Place{100, 100, 150, 100}));

    struct Step {
        const char* name;
        std::function<void()> byWindowManager;
        Place expected;
    };
    const Step steps[] = {
        {"moved", [&] { window->move(140, 120); }, {140, 120, 150, 100}},
        {"resized after the move", [&] { window->resize(360, 240); }, {140, 120, 360, 240}},
        {"moved and resized at once (maximized)",
         [&] { window->setGeometry(0, 0, 500, 400); },
         {0, 0, 500, 400}},
        {"back to the earlier geometry (restored)",
         [&] {
             window->move(140, 120);
             window->resize(360, 240);
         },
         {140, 120, 360, 240}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.byWindowManager();
        QCoreApplication::processEvents();
        application.ProcessMessages();
        QCoreApplication::processEvents();
        EXPECT_EQ(formPlace(form), step.expected);
        EXPECT_EQ(windowPlace(form), step.expected);
    }
    EXPECT_FALSE(application.queue().hasPosted());
}

} // namespace
