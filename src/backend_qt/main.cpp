// Program entry: the whole GUI, Qt included, runs on one thread whose stack is sized for
// handlers that nest message pumps, and the program ends with WinMain's result. A start-up
// that fails (no window system, too little address space, Qt's own failures) ends with one
// line on stderr and status 1. Qt sees only the program's name, so it acts on no
// command-line option; its environment variables still apply.
#include <QApplication>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <pthread.h>

#include "GuiStack.h"
#include "QtBackend.h"
#include "VantrelIcon.h"
#include "WindowSystemStart.h"
#include "loop/TApplication.h"
#include "loop/WinMain.h"

namespace {

// The desktop entry's name and the window's class, by which docks find our icon and group
// the window under the entry.
constexpr const char* ApplicationId = "com.vantrel.vantrel";

struct GuiThread {
    int argc;
    char** argv;
    int result = 1;
};

void runQtAndWinMain(GuiThread& gui)
{
    PlatformStartGuard startGuard;
    QApplication qt(gui.argc, gui.argv);
    startGuard.end();
    QApplication::setApplicationName(ApplicationId);
    QApplication::setDesktopFileName(ApplicationId);
    QApplication::setWindowIcon(vantrelIcon());
    QtBackend backend;
    {
        // Destroys the forms while the backend and Qt are still there.
        TApplication application(backend);
        gui.result = WinMain(nullptr, nullptr, nullptr, 1);
    }
}

void* runGui(void* data)
{
    GuiThread& gui = *static_cast<GuiThread*>(data);
    // Handlers report their own failures, so what arrives here failed while Qt started.
    try {
        runQtAndWinMain(gui);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Vantrel: cannot start: out of memory\n");
        gui.result = 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Vantrel: cannot start: %s\n", error.what());
        gui.result = 1;
    }
    return nullptr;
}

} // namespace

int main(int, char** argv)
{
    if (const std::optional<std::string> problem = displayProblem()) {
        std::fprintf(stderr, "Vantrel: %s\n", problem->c_str());
        return 1;
    }
    static char fallbackName[] = "Vantrel";
    char* qtArguments[] = {argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    GuiThread gui{1, qtArguments};
    std::size_t stackSize = 0;
    try {
        stackSize = guiStackSize();
    } catch (const NoRoomToStart& error) {
        std::fprintf(stderr, "Vantrel: cannot start: %s\n", error.what());
        return 1;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackSize);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, runGui, &gui);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "Vantrel: cannot start the GUI thread: %s\n", std::strerror(error));
        return 1;
    }
    pthread_join(thread, nullptr);
    return gui.result;
}
