// What a screen reader is told about the main window, read through Qt's accessibility
// interfaces: the window is a window named by its caption, Panel1 a panel, the application
// has the name a person reads, and Label1's text is read through the text interface. Qt
// sends no accessibility event where no bridge is active, as here: that Label1 sends none as
// it changes is checked on the AT-SPI bus, by tests/e2e/test_accessibility.sh.
#include <QAccessible>
#include <QLabel>

#include "QtFixture.h"
#include "backend_qt/QtAccessibility.h"
#include "program/VantrelUnit.h"

namespace {

constexpr const char* ApplicationName = "Vantrel Problem";

class QtAccessibility : public QtFixture {
protected:
    QtAccessibility()
    {
        installAccessibility(ApplicationName);
        application.CreateForm(Form1);
        Form1->Show();
    }
    ~QtAccessibility() override { Form1 = nullptr; } // the application destroys the form

    static QAccessibleInterface* accessibleOf(TControl* control)
    {
        return QAccessible::queryAccessibleInterface(widgetOf(control));
    }
};

TEST_F(QtAccessibility,
       TheWindowIsAWindowNamedByItsCaptionThePanelAPanelTheApplicationNamedForPeople)
{
    QAccessibleInterface* window = accessibleOf(Form1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), toQString(Form1->Caption.get()));

    QAccessibleInterface* panel = accessibleOf(Form1->Panel1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->role(), QAccessible::Pane);
    EXPECT_EQ(accessibleOf(Form1->Button1)->parent()->object(), panel->object());

    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->role(), QAccessible::Application);
    EXPECT_EQ(app->text(QAccessible::Name), ApplicationName);
    // The application's own name, which X11 makes the window class, is left alone.
    EXPECT_NE(QApplication::applicationName(), ApplicationName);
}

TEST_F(QtAccessibility, TheLabelIsReadThroughItsTextInterfaceAsItChanges)
{
    QAccessibleInterface* label = accessibleOf(Form1->Label1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->role(), QAccessible::StaticText);
    QAccessibleTextInterface* text = label->textInterface();
    ASSERT_NE(text, nullptr);

    for (const char* count : {"1", "12", "123", "4096"})
        Form1->Label1->Caption = count;
    EXPECT_EQ(text->text(0, text->characterCount()), "4096");
    EXPECT_EQ(text->characterCount(), 4);
    EXPECT_EQ(text->text(1, 3), "09");
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), "4096");
    EXPECT_EQ(label->text(QAccessible::Name), "") << "a name would go stale unannounced";

    // Characters lie left to right inside the label, and a point finds its character.
    const QRect shown(widgetOf(Form1->Label1)->mapToGlobal(QPoint(0, 0)),
                      widgetOf(Form1->Label1)->size());
    for (int offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(offset);
        const QRect box = text->characterRect(offset);
        EXPECT_TRUE(shown.contains(box)) << "box outside the label";
        if (offset > 0) {
            EXPECT_GE(box.left(), text->characterRect(offset - 1).right());
        }
        EXPECT_EQ(text->offsetAtPoint(box.center()), offset);
    }
    EXPECT_EQ(text->characterRect(4), QRect());
}

} // namespace
