#include "EarlySessionBus.h"

#include <QDBusConnection>
#include <QThread>
#include <QtGlobal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where Debian's libdbus runs dbus-launch from before it searches the path.
constexpr const char* DbusInstalledDir = "/usr/bin";

bool isExecutableIn(std::string_view dir, const char* name)
{
    // An empty entry of the path is the current directory, as for execvp.
    const std::string file = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + name;
    return ::access(file.c_str(), X_OK) == 0;
}

} // namespace

bool bridgeAsksForSessionBus(std::string_view platform, std::string_view atSpiBusAddress)
{
    if (!atSpiBusAddress.empty())
        return false;
    // Qt tries a list's platforms in turn; the first is the one it starts on where it can.
    const std::string_view first = platform.substr(0, platform.find(';'));
    const std::string_view name = first.substr(0, first.find(':'));
    return name.empty() || name == "xcb" || name.starts_with("wayland");
}

bool dbusLaunchSearchIsInVain(const SessionBusEnvironment& environment,
                              const std::string& installedDir)
{
    if (environment.address != nullptr || environment.path == nullptr)
        return false;
    if (environment.display == nullptr || *environment.display == '\0')
        return false;
    if (environment.runtimeDir != nullptr) {
        // A user bus is taken without dbus-launch; anything by that name may be one.
        struct stat bus {};
        if (::stat((std::string(environment.runtimeDir) + "/bus").c_str(), &bus) == 0)
            return false;
    }
    constexpr const char* Launcher = "dbus-launch";
    if (isExecutableIn(installedDir, Launcher))
        return false;
    std::string_view path = environment.path;
    for (;;) {
        const std::size_t end = path.find(':');
        if (isExecutableIn(path.substr(0, end), Launcher))
            return false;
        if (end == std::string_view::npos)
            return true;
        path.remove_prefix(end + 1);
    }
}

EarlySessionBus::EarlySessionBus()
{
    if (!bridgeAsksForSessionBus(qgetenv("QT_QPA_PLATFORM").toStdString(),
                                 qgetenv("AT_SPI_BUS_ADDRESS").toStdString()))
        return;
    if (dbusLaunchSearchIsInVain({std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                  std::getenv("XDG_RUNTIME_DIR"), std::getenv("DISPLAY"),
                                  std::getenv("PATH")},
                                 DbusInstalledDir)) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
        return;
    }
    // Qt takes the first thread it sees for its main thread, where QApplication must be built:
    // this one makes itself known before the connecting thread can.
    QThread::currentThread();
    connecting_ = std::jthread([] { QDBusConnection::sessionBus(); });
}
