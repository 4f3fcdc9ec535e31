#include "CommandLine.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr const char* Program = "Vantrel";

struct Option {
    const char* name;
    const char* value; // what its argument names; null: it takes none
    const char* help;
    // Takes the option into `options`; an exit status ends the program at once.
    std::optional<int> (*apply)(CommandLine& options, const char* value);
};

std::optional<int> printUsage(CommandLine&, const char*);

std::optional<int> printVersion(CommandLine&, const char*)
{
    std::printf("%s %s\n", Program, VANTREL_VERSION);
    return 0;
}

std::optional<int> takeTrace(CommandLine& options, const char* file)
{
    options.trace = file;
    return std::nullopt;
}

std::optional<int> takeRecord(CommandLine& options, const char* file)
{
    options.record = file;
    return std::nullopt;
}

std::optional<int> takeStackView(CommandLine& options, const char*)
{
    options.stackView = true;
    return std::nullopt;
}

const Option Options[] = {
    {"--record", "FILE", "record the run to FILE as a scenario that vantrel-scenario replays",
     takeRecord},
    {"--stack-view", nullptr, "show the call stack live in a second window, \"Call stack\"",
     takeStackView},
    {"--trace", "FILE", "write the run to FILE in the Trace Event Format (JSON) as it goes",
     takeTrace},
    {"--help", nullptr, "show this help and exit", printUsage},
    {"--version", nullptr, "show the version and exit", printVersion},
};

std::optional<int> printUsage(CommandLine&, const char*)
{
    std::printf("Usage: %s [OPTION]...\n"
                "Opens the window \"Vantrel Problem\", which shows event handlers re-entered\n"
                "through a call that pumps messages.\n"
                "\n",
                Program);
    for (const Option& option : Options) {
        const std::string left = std::string(option.name) +
                                 (option.value != nullptr ? std::string(" ") + option.value : "");
        std::printf("  %-16s%s\n", left.c_str(), option.help);
    }
    std::printf("\n"
                "Exit status: 0 when the program ends through its window, 1 when it cannot\n"
                "start, 2 for a wrong command line or a file it cannot create. See Vantrel(1).\n");
    return 0;
}

int usageError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s (try '%s --help')\n", Program, message.c_str(), Program);
    return 2;
}

} // namespace

ParsedCommandLine parseCommandLine(int argc, char** argv)
{
    ParsedCommandLine parsed;
    for (int i = 1; i < argc && !parsed.exitStatus; ++i) {
        // An option's value follows it as the next argument or after "=", as in --trace=FILE.
        const std::string_view argument = argv[i];
        const std::size_t equals =
            argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        const std::string name(argument.substr(0, equals));
        const Option* option = nullptr;
        for (const Option& candidate : Options) {
            if (name == candidate.name)
                option = &candidate;
        }
        const char* value = nullptr;
        if (option != nullptr && option->value != nullptr)
            value = equals != std::string_view::npos ? argv[i] + equals + 1
                    : i + 1 < argc                   ? argv[++i]
                                                     : "";
        if (option == nullptr) {
            parsed.exitStatus =
                usageError((name.starts_with("-") ? "unknown option " : "unexpected argument ") +
                           std::string(argument));
        } else if (option->value == nullptr && equals != std::string_view::npos) {
            parsed.exitStatus = usageError("option " + name + " takes no value");
        } else if (option->value != nullptr && *value == '\0') {
            parsed.exitStatus = usageError("option " + name + " needs " + option->value);
        } else {
            parsed.exitStatus = option->apply(parsed.options, value);
        }
    }
    return parsed;
}
