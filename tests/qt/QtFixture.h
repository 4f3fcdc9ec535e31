// The real Qt backend with its application object, under whatever platform plugin the run
// selects (offscreen when none is set). Tests place controls on an empty form and reach the
// widgets that mirror them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "app/TApplication.h"
#include "backend_qt/QtBackend.h"
#include "backend_qt/QtPeer.h"
#include "form/TForm.h"

// The one QApplication of the test process; Qt allows no second one alongside it.
QApplication& qtApplication();

// A form whose description creates nothing; tests add the controls they need.
class TEmptyForm : public TForm {
public:
    explicit TEmptyForm(TComponent* owner);
};

inline QWidget* widgetOf(const TControl* control)
{
    return QtPeer::widgetOf(*control);
}

class QtFixture : public ::testing::Test {
protected:
    QApplication& qt = qtApplication();
    QtBackend backend;
    TApplication application{backend};

    // A shown form with the given client area, owned by the application.
    TForm* newForm(int clientWidth, int clientHeight)
    {
        auto* form = new TEmptyForm(&application);
        form->SetBounds(100, 100, clientWidth + TForm::FrameWidth,
                        clientHeight + TForm::FrameHeight);
        form->Show();
        return form;
    }

    template <class T> T* place(TForm* form, int left, int top, int width, int height)
    {
        auto* control = new T(form);
        control->SetParent(form);
        control->SetBounds(left, top, width, height);
        return control;
    }
};
