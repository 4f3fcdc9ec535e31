// vantrel-scenario: replays a scenario of the program on the virtual clock and writes its event
// log, optionally with the call stack, a picture and a trace. Exit status: 0 when the scenario
// ran (a standstill included), 2 for a malformed scenario or command line, 1 for any other
// failure.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "LogText.h"
#include "ReplayTrace.h"
#include "ScenarioFile.h"
#include "ScenarioParser.h"
#include "ScenarioRunner.h"
#include "SvgWriter.h"
#include "text/Exceptions.h"

namespace {

constexpr const char* Program = "vantrel-scenario";

#ifdef __EMSCRIPTEN__
// Tells the Worker that runs the tool (scenario-worker.js) that the process ends with `status`.
EM_JS(void, processEnded, (int status), { Module.processEnded(status); });
#endif

constexpr const char* Usage =
    "Usage: vantrel-scenario [--stack] [--svg FILE] [--trace FILE] [SCENARIO]\n"
    "Replays SCENARIO (standard input when absent or -) with the program's own window\n"
    "on a virtual clock and writes the event log as the window holds it.\n"
    "\n"
    "  --stack         indent each log line by the call stack depth and end with a\n"
    "                  summary: the call stack, the busy flags, the buffers held, the\n"
    "                  termination request and how the replay ended\n"
    "  --svg FILE      draw the call stack over virtual time as an SVG picture\n"
    "  --trace FILE    write the run in the Trace Event Format (JSON)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit status: 0 when the scenario ran, 2 for a malformed scenario or command line,\n"
    "1 for any other failure. See vantrel-scenario(1) and docs/scenarios.md.\n";

struct Options {
    bool stack = false;
    std::string svg;
    std::string trace;
    std::string scenario;
};

// Ends the process. A replay stopped at its end leaves the program's thread parked inside its
// handlers, which must not be unwound, so the process ends without running destructors.
[[noreturn]] void exitWith(int status)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#ifdef __EMSCRIPTEN__
    // In a browser's Worker (scenario-worker.js) the process is the Worker: the page, told of
    // the status, ends it, while this thread waits where it is. Leaving by exit() would unwind
    // into the handlers' guard instead.
    processEnded(status);
    __builtin_unreachable();
#else
    std::_Exit(status);
#endif
}

[[noreturn]] void usageError(const std::string& message)
{
    std::cerr << Program << ": " << message << "\n"
              << "Try 'vantrel-scenario --help' for more information.\n";
    exitWith(2);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    bool scenarioGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](std::string& target) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                usageError("option " + argument + " needs a file name");
            target = argv[++i];
        };
        if (argument == "--help") {
            std::cout << Usage;
            exitWith(0);
        } else if (argument == "--version") {
            std::cout << Program << " " << VANTREL_VERSION << '\n';
            exitWith(0);
        } else if (argument == "--stack") {
            options.stack = true;
        } else if (argument == "--svg") {
            value(options.svg);
        } else if (argument == "--trace") {
            value(options.trace);
        } else if (argument.size() > 1 && argument[0] == '-') {
            usageError("unknown option " + argument);
        } else if (scenarioGiven) {
            usageError("only one scenario can be replayed at a time");
        } else {
            options.scenario = argument;
            scenarioGiven = true;
        }
    }
    return options;
}

// Writes one output file; failure is reported and ends the program with status 1.
template <class Write> void writeFile(const std::string& path, Write write)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        write(file);
    file.close();
    if (!file) {
        std::cerr << Program << ": cannot write " << path << ": " << std::strerror(errno) << '\n';
        exitWith(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options = parseOptions(argc, argv);
    const bool fromInput = options.scenario.empty() || options.scenario == "-";
    const std::string name = fromInput ? "<stdin>" : options.scenario;

    std::string text;
    try {
        text = fromInput ? readStandardInput() : readScenarioFile(options.scenario);
    } catch (const ScenarioFileError& error) {
        std::cerr << Program << ": cannot read " << name << ": " << error.what() << '\n';
        exitWith(2);
    }

    try {
        const Scenario scenario = parseScenario(text);
        // Output paths are the user's, relative to where the command was started.
        if (!options.svg.empty())
            options.svg = std::filesystem::absolute(options.svg);
        if (!options.trace.empty())
            options.trace = std::filesystem::absolute(options.trace);
        if (!scenario.logDirectory.empty() && ::chdir(scenario.logDirectory.c_str()) != 0)
            throw ScenarioError(scenario.logDirectoryLine,
                                "cannot use \"" + scenario.logDirectory +
                                    "\" as the log directory: " + std::strerror(errno));

        const auto write = [&](const Replay& replay) {
            if (options.stack)
                writeStackView(std::cout, replay);
            else
                writeLog(std::cout, replay);
            if (!options.svg.empty())
                writeFile(options.svg, [&](std::ostream& out) { writeSvg(out, replay); });
            if (!options.trace.empty())
                writeFile(options.trace, [&](std::ostream& out) { writeTrace(out, replay); });
        };
        ScenarioRunner runner(scenario);
#ifdef __EMSCRIPTEN__
        runner.parkedHere = [&](const Replay& replay) {
            write(replay);
            exitWith(0);
        };
#endif
        write(runner.run());
    } catch (const ScenarioError& error) {
        std::cerr << name << ':' << error.line << ": " << error.what() << '\n';
        exitWith(2);
    } catch (const Exception& error) {
        std::cerr << Program << ": " << error.Message << '\n';
        exitWith(1);
    } catch (const std::exception& error) {
        std::cerr << Program << ": " << error.what() << '\n';
        exitWith(1);
    }
    exitWith(0);
}
