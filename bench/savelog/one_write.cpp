// The peer of SaveLog: the same bytes, already in one piece in memory, written with one
// write() into a file that does not exist yet, a few times. Prints ms_per_save (median)
// and bytes.
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/Figures.h"
#include "common/LogLines.h"

int main(int argc, char** argv)
{
    const long lines = bench::sizeArgument(argc, argv, 1, 1'000'000);
    std::string bytes;
    for (long i = 0; i < lines; ++i)
        bytes += bench::logLine(i) + "\r\n";
    const char* const file = "savelog-one-write.log";

    std::vector<double> saves;
    for (int i = 0; i < 5; ++i) {
        std::filesystem::remove(file);
        const double start = bench::seconds();
        const int descriptor = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (descriptor < 0 ||
            ::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return 1;
        ::close(descriptor);
        saves.push_back(bench::seconds() - start);
    }
    bench::report("ms_per_save", bench::median(saves) * 1e3);
    bench::report("bytes", static_cast<double>(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}
