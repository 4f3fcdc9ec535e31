#include "WindowSystemStart.h"

#include <QGuiApplication>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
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
std::function<void()> failureAction;

// The text that `connect` writes to stderr, joined into one line. libxcb writes the server's
// reason for refusing a connection there, and it belongs in our one line.
template <class Connect> std::string capturingStderr(Connect connect)
{
    int pipeEnds[2];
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

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Finds the compositor's socket as libwayland-client does, and connects to it: a missing
// socket, or one no compositor listens on any more, is found here rather than by Qt.
std::optional<std::string> waylandProblem()
{
    // A socket handed over already connected: nothing to find.
    if (!environment("WAYLAND_SOCKET").empty())
        return std::nullopt;
    const std::string named = environment("WAYLAND_DISPLAY");
    const std::string name = named.empty() ? "wayland-0" : named;
    const std::string at =
        named.empty() ? "wayland-0 (WAYLAND_DISPLAY is not set)" : "WAYLAND_DISPLAY=" + named;
    std::string path = name;
    if (!name.starts_with('/')) {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return "cannot open a display: XDG_RUNTIME_DIR is not set, in which " + at +
                   " would lie";
        path = runtime + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return "cannot open a display: the socket path of " + at + " is too long";
    path.copy(address.sun_path, path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return std::nullopt; // nothing learnt; Qt tries and says what fails
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(socket);
    if (connected)
        return std::nullopt;
    return "cannot open a display: no Wayland compositor answers at " + at + " (" + path + ": " +
           std::strerror(error) + ")";
}

// What keeps Qt from opening the display, or nothing when the probe finds no cause. Nothing
// is probed for another platform, nor when both displays are named: Qt then falls back from
// Wayland to X11, and says itself what fails.
std::optional<std::string> displayProblem()
{
    const std::string platform = environment("QT_QPA_PLATFORM");
    // A list ("wayland;xcb") lets Qt fall back; Qt says what fails when none starts.
    if (platform.starts_with("wayland") && platform.find(';') == std::string::npos)
        return waylandProblem();
    if (!platform.empty() && !platform.starts_with("xcb"))
        return std::nullopt;
    // With WAYLAND_DISPLAY set and no platform named, Qt tries Wayland, then X11.
    if (platform.empty() && !environment("WAYLAND_DISPLAY").empty())
        return environment("DISPLAY").empty() ? waylandProblem() : std::nullopt;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return "cannot open a display: DISPLAY is not set";
    bool failed = false;
    const std::string reason = capturingStderr([&] {
        xcb_connection_t* connection = xcb_connect(display, nullptr);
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

// Where stderr went before the start, while what is written to it is held in heldOutput.
int realStderr = -1;
int heldOutput = -1;

void holdStderr()
{
    heldOutput = ::memfd_create("vantrel-start-output", MFD_CLOEXEC);
    if (heldOutput < 0)
        return; // written as it comes, then
    std::fflush(stderr);
    realStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (realStderr < 0) {
        ::close(heldOutput);
        heldOutput = -1;
        return;
    }
    ::dup2(heldOutput, STDERR_FILENO);
}

// Gives stderr back, with what was written to it meanwhile when `passOn`.
void releaseStderr(bool passOn)
{
    if (heldOutput < 0)
        return;
    std::fflush(stderr);
    ::dup2(realStderr, STDERR_FILENO);
    ::close(realStderr);
    char buffer[4096];
    ssize_t count = 0;
    // The descriptor's offset is where the writes ended; it is read again from the start.
    for (off_t at = 0; passOn && (count = ::pread(heldOutput, buffer, sizeof buffer, at)) > 0;
         at += count) {
        if (::write(STDERR_FILENO, buffer, static_cast<std::size_t>(count)) != count)
            break;
    }
    ::close(heldOutput);
    heldOutput = realStderr = -1;
}

void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::lock_guard lock(heldMutex);
    if (type == QtFatalMsg) {
        // One line says it all: what libraries wrote while failing is dropped, and the
        // server's reason, if it gave one, is in the probe's line.
        releaseStderr(false);
        if (failureAction)
            failureAction();
        std::optional<std::string> problem = displayProblem();
        if (!problem) {
            // Qt's fatal text is generic; the warning before it names what failed.
            const QString& cause = held.empty() ? text : held.back().text;
            problem = "the window system failed to start: " +
                      cause.section(QLatin1Char('\n'), 0, 0).trimmed().toLocal8Bit().toStdString();
        }
        std::fprintf(stderr, "Vantrel: %s\n", problem->c_str());
        std::_Exit(1);
    }
    held.push_back({type, context.category, text});
}

} // namespace

PlatformStartGuard::PlatformStartGuard(std::function<void()> onFailure)
    : previous_(qInstallMessageHandler(holdOrFail))
{
    failureAction = std::move(onFailure);
    holdStderr();
}

PlatformStartGuard::~PlatformStartGuard()
{
    end();
}

void PlatformStartGuard::end()
{
    if (ended_)
        return;
    ended_ = true;
    failureAction = nullptr;
    releaseStderr(true);
    qInstallMessageHandler(previous_);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        messages.swap(held);
    }
    // With both displays named and no platform chosen, Qt tries Wayland first and falls back
    // to X11. Where that happened, what Qt said of the Wayland display it could not open
    // becomes one line of ours that says which display was used instead.
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        environment("QT_QPA_PLATFORM").empty() && !environment("WAYLAND_DISPLAY").empty()) {
        const auto ofWayland = [](const HeldMessage& message) {
            return message.text.contains(QLatin1String("wayland"), Qt::CaseInsensitive) ||
                   message.text.contains(QLatin1String("wl_display"));
        };
        if (std::erase_if(messages, ofWayland) > 0) {
            const std::string cause = waylandProblem().value_or(
                "cannot open a display: the Wayland display WAYLAND_DISPLAY=" +
                environment("WAYLAND_DISPLAY") + " did not start");
            std::fprintf(stderr, "Vantrel: %s; the window opens on the X display DISPLAY=%s\n",
                         cause.substr(cause.find(": ") + 2).c_str(),
                         environment("DISPLAY").c_str());
        }
    }
    for (const HeldMessage& message : messages)
        qt_message_output(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category),
                          message.text);
}
