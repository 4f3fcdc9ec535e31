// The D-Bus session bus, reached while Qt starts. Qt's AT-SPI bridge, which carries the window
// to a screen reader, connects to the session bus on the GUI thread when the first widget is
// made, and the window waits with it: for the connection and the bus's greeting where a bus
// runs, and where none does, for libdbus to start dbus-launch to look for one. Begun on a
// thread of its own before QApplication is built, that connection is made, or nearly, by the
// time the bridge asks for it, and the bridge takes Qt's shared connection as it finds it. The
// bridge's answer is the same either way: a bus, or none.
#pragma once

#include <string_view>
#include <thread>

// Whether Qt's AT-SPI bridge will ask for the session bus: on the X11 and Wayland platforms,
// the first QT_QPA_PLATFORM names, or Qt's default when it names none; not when
// AT_SPI_BUS_ADDRESS gives the bridge the accessibility bus itself.
bool bridgeAsksForSessionBus(std::string_view platform, std::string_view atSpiBusAddress);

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
