#include "WindowSystemStart.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct HeldMessage {
    QtMsgType type;
    const char* category; // Qt's category names are static strings
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;

void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const QString firstLine = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        std::fprintf(stderr, "Vantrel: the window system failed to start: %s\n",
                     firstLine.toLocal8Bit().constData());
        std::_Exit(1);
    }
    const std::lock_guard lock(heldMutex);
    held.push_back({type, context.category, text});
}

} // namespace

std::optional<std::string> displayProblem()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && !std::string_view(platform).starts_with("xcb"))
        return std::nullopt;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((platform == nullptr || *platform == '\0') && wayland != nullptr && *wayland != '\0')
        return std::nullopt;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return "cannot open a display: DISPLAY is not set";
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return "cannot open a display: the X server at DISPLAY=" + std::string(display) +
               " refused the connection or is not running";
    return std::nullopt;
}

PlatformStartGuard::PlatformStartGuard() : previous_(qInstallMessageHandler(holdOrFail)) {}

PlatformStartGuard::~PlatformStartGuard()
{
    end();
}

void PlatformStartGuard::end()
{
    if (ended_)
        return;
    ended_ = true;
    qInstallMessageHandler(previous_);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        messages.swap(held);
    }
    for (const HeldMessage& message : messages)
        qt_message_output(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category),
                          message.text);
}
