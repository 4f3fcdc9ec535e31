// Watches window programs on the X display in $DISPLAY, which has no window manager (see
// WindowStart.h for what is timed). Two uses:
//
//   WindowWatch start <name>=<program> ...
//       starts each program in turn, times its start to its mapped window and to its first
//       full paint, and ends it before the next one starts;
//       prints "<name>.ms_to_map" and "<name>.ms_to_full_paint" per program.
//   WindowWatch idle <rss-after s> <idle s> <name>=<program> ...
//       starts each program in turn, each once the one before is fully painted, lets them
//       all sit idle side by side, and measures each one's resident memory after
//       `rss-after` seconds and its CPU time over the following `idle` seconds;
//       prints "<name>.rss_bytes" and "<name>.cpu_percent" per program.
//
// A program is ended with SIGTERM; one that does not end by it fails the run.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "WindowStart.h"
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

// Ends the program; false when it did not end by the signal.
bool end(const Program& program)
{
    ::kill(program.pid, SIGTERM);
    int status = 0;
    ::waitpid(program.pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}

void sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::vector<Program> programsFrom(int first, int argc, char** argv)
{
    std::vector<Program> programs;
    for (int i = first; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        if (equals == std::string::npos)
            throw std::invalid_argument("not <name>=<program>: " + argument);
        programs.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
    }
    return programs;
}

int timeStarts(std::vector<Program>& programs)
{
    WindowStart watch;
    int failed = 0;
    for (Program& program : programs) {
        const WindowStart::Times times = watch.start(program.path, program.pid);
        bench::report((program.name + ".ms_to_map").c_str(), times.msToMap);
        bench::report((program.name + ".ms_to_full_paint").c_str(), times.msToFullPaint);
        failed += end(program) ? 0 : 1;
    }
    return failed;
}

int measureIdle(double rssAfter, double idle, std::vector<Program>& programs)
{
    WindowStart watch;
    for (Program& program : programs)
        watch.start(program.path, program.pid);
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
    int failed = 0;
    for (const Program& program : programs)
        failed += end(program) ? 0 : 1;
    return failed;
}

} // namespace

int main(int argc, char** argv)
{
    const bool start = argc >= 3 && std::strcmp(argv[1], "start") == 0;
    const bool idle = argc >= 5 && std::strcmp(argv[1], "idle") == 0;
    if (!start && !idle) {
        std::fprintf(stderr,
                     "usage: %s start <name>=<program> ...\n"
                     "       %s idle <rss-after s> <idle s> <name>=<program> ...\n",
                     argv[0], argv[0]);
        return 2;
    }
    try {
        std::vector<Program> programs = programsFrom(start ? 2 : 4, argc, argv);
        const int failed = start ? timeStarts(programs)
                                 : measureIdle(std::atof(argv[2]), std::atof(argv[3]), programs);
        return failed == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "WindowWatch: %s\n", error.what());
        return 2;
    }
}
