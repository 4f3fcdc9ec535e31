#include "EarlySessionBus.h"

#include <QDBusConnection>
#include <QThread>
#include <QtGlobal>

bool bridgeAsksForSessionBus(std::string_view platform, std::string_view atSpiBusAddress)
{
    if (!atSpiBusAddress.empty())
        return false;
    // Qt tries a list's platforms in turn; the first is the one it starts on where it can.
    const std::string_view first = platform.substr(0, platform.find(';'));
    const std::string_view name = first.substr(0, first.find(':'));
    return name.empty() || name == "xcb" || name.starts_with("wayland");
}

EarlySessionBus::EarlySessionBus()
{
    if (!bridgeAsksForSessionBus(qgetenv("QT_QPA_PLATFORM").toStdString(),
                                 qgetenv("AT_SPI_BUS_ADDRESS").toStdString()))
        return;
    // Qt takes the first thread it sees for its main thread, where QApplication must be built:
    // this one makes itself known before the connecting thread can.
    QThread::currentThread();
    connecting_ = std::jthread([] { QDBusConnection::sessionBus(); });
}
