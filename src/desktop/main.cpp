// Program entry: the command line is read first (see CommandLine.h); then the whole GUI, Qt
// included, runs on the GUI thread, whose stack is sized for handlers that nest message
// pumps, and the program ends with WinMain's result. A start-up that fails (no window system,
// too little address space, Qt's own failures) ends with one line on stderr and status 1. Qt
// sees only the program's name, so it acts on no command-line option; its environment
// variables still apply. What the options ask to watch of the run is set up in RunWatching.h.
#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <optional>

#include "CommandLine.h"
#include "EarlySessionBus.h"
#include "GuiStack.h"
#include "ProcessStart.h"
#include "RunWatching.h"
#include "VantrelIcon.h"
#include "WindowSystemStart.h"
#include "app/TApplication.h"
#include "app/WinMain.h"
#include "backend_qt/QtAccessibility.h"
#include "backend_qt/QtBackend.h"
#include "loop/GuiThread.h"
#include "program/VantrelWords.h"
#include "watch/TraceWriter.h"

namespace {

// The desktop entry's name and the window's class, by which docks find our icon and group
// the window under the entry.
constexpr const char* ApplicationId = "com.vantrel.vantrel";
// The name people read: the desktop entry's name, and the application's name to a screen reader.
constexpr const char* ApplicationName = "Vantrel Problem";

int runQtAndWinMain(int argc, char** argv, RunWatching::Watchers watchers)
{
    sendImagesThroughConnection();
    const EarlySessionBus sessionBus;
    // A trace begun is ended even when the window system cannot be used.
    PlatformStartGuard startGuard([trace = watchers.trace] {
        if (trace != nullptr)
            trace->close();
    });
    QApplication qt(argc, argv);
    startGuard.end();
    QApplication::setApplicationName(ApplicationId);
    QApplication::setDesktopFileName(ApplicationId);
    QApplication::setWindowIcon(vantrelIcon());
    installAccessibility(QString::fromUtf8(ApplicationName));
    QtBackend backend;
    // Destroys the forms while the backend and Qt are still there.
    TApplication application(backend);
    std::optional<RunWatching> watching;
    if (watchers.any())
        watching.emplace(backend, watchers, vantrelWords());
    const int result = WinMain(nullptr, nullptr, nullptr, 1);
    if (watching)
        watching->finish();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // The process-wide changes, in order: ProcessStart.h.
    useOneMallocArena();
    const ParsedCommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;
    const CommandLine& options = commandLine.options;
    // Taken over before any other thread starts, which then all leave the signals to the loop,
    // so that a file being written is finished before a signal or an exit() ends the process.
    std::optional<ProcessEndings> processEndings;
    if (!options.trace.empty() || !options.record.empty()) {
        try {
            processEndings.emplace();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Vantrel: %s\n", error.what());
            return 1;
        }
    }
    // The files are created before anything else starts, so that a name that cannot be used is
    // told at once; whatever happens later, each is left whole when the program goes.
    std::ofstream traceFile;
    std::optional<TraceWriter> trace;
    if (const std::string& path = options.trace; !path.empty()) {
        traceFile.open(path, std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            std::fprintf(stderr, "Vantrel: cannot create %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return 2;
        }
        trace.emplace(traceFile);
    }
    std::optional<RunRecording> recording;
    if (!options.record.empty()) {
        try {
            recording.emplace(options.record, *processEndings, vantrelWords());
        } catch (const RecordingError& error) {
            std::fprintf(stderr, "Vantrel: %s\n", error.what());
            return 2;
        }
    }
    const RunWatching::Watchers watchers{trace ? &*trace : nullptr, options.stackView,
                                         recording ? &*recording : nullptr,
                                         processEndings ? &*processEndings : nullptr};
    static char fallbackName[] = "Vantrel";
    char* qtArguments[] = {argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    int qtArgumentCount = 1;
    int result = 1;
    try {
        // Qt takes the GUI thread for its main thread, and frees what it keeps for that
        // thread as the process exits: the thread must still be there then.
        GuiThread gui(guiStackSize(), GuiThread::Ending::WithProcess, [&] {
            // Handlers report their own failures, so what arrives here failed while Qt started.
            try {
                result = runQtAndWinMain(qtArgumentCount, qtArguments, watchers);
            } catch (const std::bad_alloc&) {
                std::fprintf(stderr, "Vantrel: cannot start: out of memory\n");
            } catch (const std::exception& error) {
                std::fprintf(stderr, "Vantrel: cannot start: %s\n", error.what());
            }
        });
    } catch (const NoRoomToStart& error) {
        std::fprintf(stderr, "Vantrel: cannot start: %s\n", error.what());
        return 1;
    } catch (const Exception& error) {
        std::fprintf(stderr, "Vantrel: %s\n", error.Message.c_str());
        return 1;
    }
    if (recording && !recording->write())
        return 1;
    return result;
}
