// SaveLog of an event log of N lines: TStrings::SaveToFile into a file that does not exist
// yet, in the current directory, a few times. Prints ms_per_save (median) and bytes.
#include <filesystem>
#include <vector>

#include "common/Figures.h"
#include "common/LogLines.h"
#include "text/TStrings.h"

int main(int argc, char** argv)
{
    const long lines = bench::sizeArgument(argc, argv, 1, 1'000'000);
    TStrings log;
    for (long i = 0; i < lines; ++i)
        log.Add(bench::logLine(i));
    const char* const file = "savelog-ours.log";

    std::vector<double> saves;
    for (int i = 0; i < 5; ++i) {
        std::filesystem::remove(file);
        const double start = bench::seconds();
        log.SaveToFile(file);
        saves.push_back(bench::seconds() - start);
    }
    bench::report("ms_per_save", bench::median(saves) * 1e3);
    bench::report("bytes", static_cast<double>(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}
