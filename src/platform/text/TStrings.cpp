#include "TStrings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "Exceptions.h"

namespace {

// Large enough that a million lines take a few dozen blocks; pages are only touched as
// lines fill them.
constexpr std::size_t BlockSize = std::size_t{1} << 20;

} // namespace

int TStrings::Add(const AnsiString& text)
{
    if (lines_.size() >= static_cast<std::size_t>(INT_MAX))
        throw EOutOfResources("Unable to insert a line");
    const std::size_t needed = text.size() + 2;
    try {
        lines_.push_back({nullptr, 0});
        try {
            if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < needed) {
                const std::size_t capacity = std::max(BlockSize, needed);
                blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), 0, capacity});
            }
        } catch (...) {
            lines_.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Unable to insert a line");
    }
    Block& block = blocks_.back();
    char* at = block.bytes.get() + block.size;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    block.size += needed;
    lines_.back() = {at, text.size()};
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

    // Writes all bytes of `parts`, whose entries it consumes; false when the system takes
    // fewer.
    bool writeAll(iovec* parts, std::size_t count)
    {
        while (count > 0) {
            const ssize_t written = ::writev(
                descriptor_, parts, static_cast<int>(std::min<std::size_t>(count, IOV_MAX)));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            // Step over what was taken; a part taken in part is trimmed at its front.
            auto left = static_cast<std::size_t>(written);
            while (count > 0 && left >= parts->iov_len) {
                left -= parts->iov_len;
                ++parts;
                --count;
            }
            if (count > 0) {
                parts->iov_base = static_cast<char*>(parts->iov_base) + left;
                parts->iov_len -= left;
            }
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
    // The blocks already hold the file's bytes in order.
    std::vector<iovec> parts;
    parts.reserve(blocks_.size());
    for (const Block& block : blocks_) {
        if (block.size > 0)
            parts.push_back({block.bytes.get(), block.size});
    }
    if (!file.writeAll(parts.data(), parts.size()))
        throw EWriteError("Stream write error");
}
