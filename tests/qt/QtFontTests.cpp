// The window's font: "MS Sans Serif" 11 px maps to the metric-compatible Liberation Sans,
// in which every caption of the main window fits the box its description gives it.
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>

#include "QtFixture.h"
#include "program/VantrelUnit.h"

namespace {

class QtFont : public QtFixture {
protected:
    QtFont()
    {
        application.CreateForm(Form1);
        Form1->Show();
    }
    ~QtFont() override { Form1 = nullptr; } // the application destroys the form
};

TEST_F(QtFont, EveryCaptionFitsItsBoxInTheMappedFont)
{
    const QFontInfo font(widgetOf(Form1)->font());
    ASSERT_EQ(font.family(), "Liberation Sans") << "is fonts-liberation2 installed?";
    EXPECT_EQ(font.pixelSize(), 11);

    for (TControl* control : std::initializer_list<TControl*>{
             Form1->Label1, Form1->Button1, Form1->Button2, Form1->CheckBox1, Form1->Button3,
             Form1->Button4, Form1->CheckBox2, Form1->Button5}) {
        SCOPED_TRACE(control->Name);
        QWidget* widget = widgetOf(control);
        const QFontMetrics metrics = widget->fontMetrics();
        int needed = metrics.horizontalAdvance(toQString(control->Caption.get()));
        if (qobject_cast<QCheckBox*>(widget) != nullptr)
            needed += widget->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                      widget->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        EXPECT_LE(needed, control->Width);
        EXPECT_LE(metrics.height(), control->Height);
    }
}

} // namespace
