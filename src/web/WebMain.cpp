// The program's entry in a browser: it runs in a Worker (vantrel-worker.js) on the page's
// backend, with the page's live call-stack view and the recording the page may ask for as a
// scenario. The program ends as on the desktop, when WinMain returns; main's status then
// reaches the page, and nothing leaves by exit() from inside a handler.
#include "PageRecording.h"
#include "PageStackView.h"
#include "app/TApplication.h"
#include "app/WinMain.h"
#include "backend_web/WebBackend.h"
#include "program/VantrelWords.h"

int main()
{
    WebBackend backend;
    // Destroys the forms while the backend is still there to tell the page.
    TApplication application(backend);
    const PageStackView stackView(backend, vantrelWords());
    const PageRecording recording(backend, vantrelWords());
    return WinMain(nullptr, nullptr, nullptr, 1);
}
