// Starts window programs one after another on the X display in $DISPLAY, each timed from
// its start until it maps a top-level window, then lets them all sit idle side by side and
// measures each one's resident memory after `rss-after` seconds and its CPU time over the
// following `idle` seconds; then ends them. Needs a display without a window manager, so
// that a program's own top-level window is the one mapped on the root window.
//
//   WindowWatch <rss-after s> <idle s> <name>=<program> ...
//
// Prints "<name>.ms_to_map", "<name>.rss_bytes" and "<name>.cpu_percent" per program.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/Figures.h"

namespace {

struct Program {
    std::string name;
    std::string path;
    pid_t pid = -1;
};

// CPU time of every thread of `pid`, in seconds, from the scheduler's nanosecond counts.
double cpuSeconds(pid_t pid)
{
    double total = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onCpu = 0;
        if (schedstat >> onCpu)
            total += onCpu / 1e9;
    }
    return total;
}

double residentBytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) * 1024;
    }
    return 0;
}

pid_t start(const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Waits for the next top-level window mapped on the screen; false when the connection
// breaks.
bool waitForMap(xcb_connection_t* connection)
{
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                            !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        std::free(event);
        if (mapped)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <rss-after s> <idle s> <name>=<program> ...\n", argv[0]);
        return 2;
    }
    const double rssAfter = std::atof(argv[1]);
    const double idle = std::atof(argv[2]);
    std::vector<Program> programs;
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        programs.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
    }

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "WindowWatch: cannot connect to the display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    int failed = 0;
    for (Program& program : programs) {
        const double begun = bench::seconds();
        program.pid = start(program.path);
        if (!waitForMap(connection))
            return 2;
        bench::report((program.name + ".ms_to_map").c_str(), (bench::seconds() - begun) * 1e3);
    }
    const auto sleep = [](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    };
    sleep(rssAfter);
    for (const Program& program : programs)
        bench::report((program.name + ".rss_bytes").c_str(), residentBytes(program.pid));
    std::vector<double> cpuBefore;
    for (const Program& program : programs)
        cpuBefore.push_back(cpuSeconds(program.pid));
    sleep(idle);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const double used = cpuSeconds(programs[i].pid) - cpuBefore[i];
        bench::report((programs[i].name + ".cpu_percent").c_str(), used / idle * 100);
    }
    for (const Program& program : programs) {
        ::kill(program.pid, SIGTERM);
        int status = 0;
        ::waitpid(program.pid, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM)
            ++failed;
    }
    xcb_disconnect(connection);
    return failed == 0 ? 0 : 1;
}
