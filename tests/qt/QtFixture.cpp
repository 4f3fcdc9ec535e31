#include "QtFixture.h"

#include "form/FormResources.h"

QApplication& qtApplication()
{
    static int argc = 1;
    static char name[] = "vantrel_qt_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of a failed test may outlive any scope we could give it.
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

namespace {
const bool registered =
    (registerFormResource("TEmptyForm", "object EmptyForm: TEmptyForm\nend\n"), true);
}

TEmptyForm::TEmptyForm(TComponent* owner) : TForm(owner, Published{"TEmptyForm", {}, {}}) {}
