#include "FileWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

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

FileWritten writeFile(const std::string& name, const std::vector<std::string_view>& blocks)
{
    // O_NOFOLLOW: a symbolic link planted under the name must not redirect the write.
    // O_NONBLOCK: a named pipe under the name, with no reader, must not hang the GUI thread
    // in open(); it is a file that cannot be created. Writing then blocks as usual.
    const int descriptor = ::open(
        name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0)
        return FileWritten::NotCreated;
    File file(descriptor);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0)
        return FileWritten::NotCreated;
    std::vector<iovec> parts;
    parts.reserve(blocks.size());
    for (const std::string_view block : blocks) {
        if (!block.empty())
            parts.push_back({const_cast<char*>(block.data()), block.size()});
    }
    return file.writeAll(parts.data(), parts.size()) ? FileWritten::Whole : FileWritten::Incomplete;
}
