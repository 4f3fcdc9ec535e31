// Program entry: start the application, create the main form, run the main message loop.
#include "VantrelUnit.h"
#include "app/TApplication.h"
#include "app/WinMain.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        Application->Initialize();
        Application->Title = "Vantrel Problem";
        Application->CreateForm(Form1);
        Application->Run();
    } catch (Exception& exception) {
        Application->ShowException(exception);
        return 1; // a start-up that failed is not reported as success
    }
    return 0;
}
