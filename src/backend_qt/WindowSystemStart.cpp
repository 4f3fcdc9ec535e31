/*
 * Reports a window system that cannot start as text instead of an abort. displayProblem() tries a
 * bare xcb connection and collects what is written to stderr meanwhile. PlatformStartGuard then
 * puts holdOrFail() in place of Qt's message handler; it stores messages in a list shared under a
 * mutex until end() restores the former handler and replays them, while a fatal one ends the
 * process.
 */
#include "WindowSystemStart.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct HeldMessage {
    QtMsgType type;
    const char* category; // Qt's category names are static strings
    QString text;
};

// Qt's handler is a plain function with no data of its own, so the list is global; it may be
// called from several threads, hence the lock.
std::mutex heldMutex;
std::vector<HeldMessage> held;

void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::lock_guard lock(heldMutex);
    if (type == QtFatalMsg) {
        // Qt's fatal text is generic; the warning before it names what failed.
        const QString& cause = held.empty() ? text : held.back().text;
        const QString firstLine = cause.section(QLatin1Char('\n'), 0, 0).trimmed();
        std::fprintf(stderr, "Vantrel: the window system failed to start: %s\n",
                     firstLine.toLocal8Bit().constData());
        // Returning from a fatal message would let Qt abort; _Exit leaves at once, running no
        // destructors or exit handlers.
        std::_Exit(1);
    }
    held.push_back({type, context.category, text});
}

// The text that `connect` writes to stderr, joined into one line. libxcb writes the server's
// reason for refusing a connection there, and it belongs in our one line.
template <class Connect> std::string capturingStderr(Connect connect)
{
    int pipeEnds[2];
    // Nothing reads the pipe until connect() returns, so a blocking write of more than it holds
    // would hang; here the excess is dropped. Without a pipe, connect() still runs and only its
    // text is lost.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        connect();
        return {};
    }
    std::fflush(stderr);
    const int savedStderr = ::dup(STDERR_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[1]);
    connect();
    if (savedStderr >= 0) {
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);
    }
    std::string text;
    char buffer[512];
    ssize_t count = 0;
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    ::close(pipeEnds[0]);
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            // Line ends in a row give one separator: "a\n\nb\n" becomes "a; b; ", and the loop
            // below trims it to "a; b".
            if (!line.empty() && !line.ends_with("; "))
                line += "; ";
        } else {
            line += c;
        }
    }
    while (line.ends_with(' ') || line.ends_with(';'))
        line.pop_back();
    return line;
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
    bool failed = false;
    const std::string reason = capturingStderr([&] {
        xcb_connection_t* connection = xcb_connect(display, nullptr);
        // xcb_connect does not return null on failure: the error is asked of the connection, which
        // must be disconnected even then.
        failed = xcb_connection_has_error(connection) != 0;
        xcb_disconnect(connection);
    });
    if (!failed)
        return std::nullopt;
    const std::string at = "DISPLAY=" + std::string(display);
    if (reason.empty())
        return "cannot open a display: no X server answers at " + at;
    return "cannot open a display: the X server at " + at + " refused the connection: " + reason;
}

PlatformStartGuard::PlatformStartGuard() : previous_(qInstallMessageHandler(holdOrFail)) {}

PlatformStartGuard::~PlatformStartGuard()
{
    end();
}

void PlatformStartGuard::end()
{
    // The destructor calls this too; after an earlier call it must not install the old handler
    // again or replay anything.
    if (ended_)
        return;
    ended_ = true;
    // Restored before the replay, because qt_message_output goes through the installed handler and
    // holdOrFail() would only store the messages again.
    qInstallMessageHandler(previous_);
    std::vector<HeldMessage> messages;
    {
        // The list is swapped out so that the replay runs without the lock held.
        const std::lock_guard lock(heldMutex);
        messages.swap(held);
    }
    for (const HeldMessage& message : messages)
        qt_message_output(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category),
                          message.text);
}
