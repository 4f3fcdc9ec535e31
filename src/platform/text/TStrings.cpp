#include "TStrings.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

#include "Exceptions.h"

int TStrings::Add(const AnsiString& text)
{
    if (lines_.size() >= static_cast<std::size_t>(INT_MAX))
        throw EOutOfResources("Unable to insert a line");
    try {
        lines_.push_back(text);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Unable to insert a line");
    }
    const int index = Count() - 1;
    if (OnAdded)
        OnAdded(index);
    return index;
}

namespace {

class File {
public:
    explicit File(int descriptor) : descriptor_(descriptor) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { ::close(descriptor_); }

    // Writes all of `bytes`; false when the system takes fewer.
    bool writeAll(const AnsiString& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += static_cast<std::size_t>(written);
        }
        return true;
    }

private:
    int descriptor_;
};

} // namespace

void TStrings::SaveToFile(const AnsiString& fileName) const
{
    // O_NOFOLLOW: a symbolic link planted under the name must not redirect the write.
    // O_NONBLOCK: a named pipe under the name, with no reader, must not hang the GUI thread
    // in open(); it is a file that cannot be created. Writing then blocks as usual.
    const int descriptor = ::open(
        fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0)
        throw EFCreateError("Cannot create file " + fileName);
    File file(descriptor);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0)
        throw EFCreateError("Cannot create file " + fileName);
    // Written in blocks, so a long log costs neither one system call per line nor a copy
    // of the whole log.
    constexpr std::size_t blockSize = 1 << 16;
    AnsiString block;
    block.reserve(blockSize);
    for (const AnsiString& line : lines_) {
        block += line;
        block += "\r\n";
        if (block.size() >= blockSize) {
            if (!file.writeAll(block))
                throw EWriteError("Stream write error");
            block.clear();
        }
    }
    if (!file.writeAll(block))
        throw EWriteError("Stream write error");
}
