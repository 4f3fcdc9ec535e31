#include "ScenarioFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void failWithErrno()
{
    throw ScenarioFileError(std::strerror(errno));
}

// Everything `fd` holds, up to the cap.
std::string readCapped(int fd)
{
    std::string text;
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWithErrno();
        if (got == 0)
            return text;
        if (text.size() + static_cast<std::size_t>(got) > MaxScenarioBytes)
            throw ScenarioFileError("it is larger than " + std::to_string(MaxScenarioBytes >> 20) +
                                    " MiB, more than any scenario");
        text.append(block, static_cast<std::size_t>(got));
    }
}

// The text of the file open on `fd`, which must be a regular file.
std::string readRegularFile(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        failWithErrno();
    if (S_ISDIR(status.st_mode))
        throw ScenarioFileError("it is a directory");
    if (!S_ISREG(status.st_mode))
        throw ScenarioFileError("it is not a regular file (a stream can come on standard input)");
    return readCapped(fd);
}

} // namespace

std::string readScenarioFile(const std::string& path)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        failWithErrno();
    try {
        std::string text = readRegularFile(fd);
        ::close(fd);
        return text;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

std::string readStandardInput()
{
    return readCapped(STDIN_FILENO);
}
