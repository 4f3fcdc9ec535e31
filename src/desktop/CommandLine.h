// The program's command line. Every option is one entry of a table in CommandLine.cpp, from
// which the help text is made: --help and --version answer on stdout and end the program,
// the others choose what watches the run. A value follows its option as the next argument or
// after "=" (--trace FILE, --trace=FILE). An unknown option, a missing value, a value given to
// an option that takes none, or an argument that is no option is a usage error: one line on stderr
// and exit status 2. No option is handed to Qt.
#pragma once

#include <optional>
#include <string>

struct CommandLine {
    std::string trace;      // the file the run goes to in the Trace Event Format; empty: none
    std::string record;     // the file the run is recorded to as a scenario; empty: none
    bool stackView = false; // the live "Call stack" window
};

// The options given, or the exit status when the program ends here: 0 after --help or
// --version, 2 after a usage error, which has been reported.
struct ParsedCommandLine {
    CommandLine options;
    std::optional<int> exitStatus;
};

ParsedCommandLine parseCommandLine(int argc, char** argv);
