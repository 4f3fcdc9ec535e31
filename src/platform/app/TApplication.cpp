#include "TApplication.h"

#include "form/TForm.h"

TApplication* Application = nullptr;

TApplication::TApplication(Backend& backend) : TComponent(nullptr), loop_(backend, *this)
{
    Application = this;
}

TApplication::~TApplication()
{
    // The forms' timers and controls still talk to the loop and the backend.
    DestroyComponents();
    Application = nullptr;
}

void TApplication::addForm(TForm* form)
{
    if (MainForm != nullptr)
        return;
    MainForm.value_ = form;
    form->makeMain();
}

void TApplication::Run()
{
    if (MainForm != nullptr)
        MainForm.value_->Show();
    loop_.run(Terminated.value_);
}

void TApplication::handlerFailed(MessageTarget& target)
{
    HandleException(dynamic_cast<TObject*>(&target));
}

void TApplication::ticksHeld()
{
    backend().showErrorBox(Title, StackLowMessage);
}

void TApplication::HandleException(TObject*)
{
    try {
        throw;
    } catch (const Exception& E) {
        ShowException(E);
    } catch (...) {
        ShowException(EExternalException(ExternalExceptionMessage));
    }
}

void TApplication::ShowException(const Exception& E)
{
    backend().showErrorBox(Title, E.Message);
}
