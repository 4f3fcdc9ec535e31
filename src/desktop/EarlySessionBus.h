// The D-Bus session bus, reached while Qt starts. Qt's AT-SPI bridge, which carries the window
// to a screen reader, connects to the session bus on the GUI thread when the first widget is
// made, and the window waits with it: for the connection and the bus's greeting where a bus
// runs, and where none does, for libdbus to start dbus-launch to look for one. Begun on a
// thread of its own before QApplication is built, that connection is made, or nearly, by the
// time the bridge asks for it, and the bridge takes Qt's shared connection as it finds it. The
// bridge's answer is the same either way: a bus, or none.
//
// To start dbus-launch, libdbus forks the whole process: its page tables are copied, and until
// the child has gone each page the GUI thread writes is copied once more. Where that search
// cannot find a bus, because no dbus-launch is installed, the process is told at once that it
// has none, with the address D-Bus gives for that ("disabled:"), and nothing is reached early.
#pragma once

#include <string>
#include <string_view>
#include <thread>

// Whether Qt's AT-SPI bridge will ask for the session bus: on the X11 and Wayland platforms,
// the first QT_QPA_PLATFORM names, or Qt's default when it names none; not when
// AT_SPI_BUS_ADDRESS gives the bridge the accessibility bus itself.
bool bridgeAsksForSessionBus(std::string_view platform, std::string_view atSpiBusAddress);

// The environment in which libdbus looks for the session bus; a null pointer is a variable
// that is not set.
struct SessionBusEnvironment {
    const char* address;    // DBUS_SESSION_BUS_ADDRESS
    const char* runtimeDir; // XDG_RUNTIME_DIR, where a user bus listens at "bus"
    const char* display;    // DISPLAY, the X server dbus-launch looks on
    const char* path;       // PATH, searched for dbus-launch
};

// Whether libdbus, asked for the session bus in `environment`, would fork to run dbus-launch
// and find none: no address is set, no user bus's socket is there, a display is named (without
// one libdbus fails without forking), and dbus-launch is neither in `installedDir`, where
// libdbus runs it from first, nor in any directory of the path. Anything less certain, an
// unset path included, leaves the search to libdbus.
bool dbusLaunchSearchIsInVain(const SessionBusEnvironment& environment,
                              const std::string& installedDir);

class EarlySessionBus {
public:
    // Made on the thread that then builds QApplication, which Qt must take for its main thread;
    // begins connecting where bridgeAsksForSessionBus holds for the process's environment.
    EarlySessionBus();
    // Waits for the attempt to end; by then the bridge has waited for it too.
    ~EarlySessionBus() = default;
    EarlySessionBus(const EarlySessionBus&) = delete;
    EarlySessionBus& operator=(const EarlySessionBus&) = delete;

private:
    std::jthread connecting_;
};
