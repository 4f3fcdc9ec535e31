#include "LargeBuffer.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <sys/mman.h>

namespace {

constexpr std::size_t HugePage = 2u << 20;

// A value of the form "Key:   123 kB" from /proc/meminfo, in bytes.
std::uint64_t memAvailable()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    }
    return std::numeric_limits<std::uint64_t>::max();
}

std::uint64_t readNumber(const std::string& path)
{
    std::ifstream file(path);
    std::uint64_t value = 0;
    if (file >> value)
        return value;
    return std::numeric_limits<std::uint64_t>::max(); // absent, or "max": no limit
}

// What the memory cgroups still allow: the smallest of limit less usage (cgroup v2 or v1)
// over the process's own cgroup and each of its ancestors, down to the mount's root, where a
// container sees its own.
std::uint64_t cgroupHeadroom()
{
    std::ifstream cgroups("/proc/self/cgroup");
    std::string v2Path;
    std::string v1Path;
    for (std::string line; std::getline(cgroups, line);) {
        if (line.starts_with("0::"))
            v2Path = line.substr(3);
        else if (const auto at = line.find(":memory:"); at != std::string::npos)
            v1Path = line.substr(at + 8);
    }
    std::uint64_t headroom = std::numeric_limits<std::uint64_t>::max();
    const auto consider = [&headroom](std::string path, const char* limitFile,
                                      const char* usageFile) {
        for (;;) {
            const std::uint64_t limit = readNumber(path + "/" + limitFile);
            const std::uint64_t usage = readNumber(path + "/" + usageFile);
            if (limit != std::numeric_limits<std::uint64_t>::max() &&
                usage != std::numeric_limits<std::uint64_t>::max())
                headroom = std::min(headroom, limit > usage ? limit - usage : 0);
            const auto slash = path.find_last_of('/');
            if (slash == std::string::npos || path.ends_with("/cgroup") ||
                path.ends_with("/cgroup/memory"))
                return;
            path.erase(slash);
        }
    };
    consider("/sys/fs/cgroup" + v2Path, "memory.max", "memory.current");
    consider("/sys/fs/cgroup/memory" + v1Path, "memory.limit_in_bytes", "memory.usage_in_bytes");
    return headroom;
}

} // namespace

std::function<std::uint64_t()> LargeBuffer::AvailableMemory = LargeBuffer::SystemAvailableMemory;
std::function<void(const LargeBuffer&)> LargeBuffer::OnAcquire;
std::function<void(const LargeBuffer&)> LargeBuffer::OnRelease;

std::uint64_t LargeBuffer::SystemAvailableMemory()
{
    return std::min(memAvailable(), cgroupHeadroom());
}

LargeBuffer::LargeBuffer(std::size_t bytes) : bytes_(bytes)
{
    const std::uint64_t available = AvailableMemory();
    if (available < Reserve || available - Reserve < bytes)
        throw std::bad_alloc();
    // Over-map by one huge page so the block can start on a 2 MiB boundary; the unused
    // ends are never touched and cost nothing.
    mappingBytes_ = bytes + HugePage;
    mapping_ =
        ::mmap(nullptr, mappingBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~(std::uintptr_t{HugePage} - 1);
    data_ = reinterpret_cast<void*>(aligned);
    ::madvise(data_, bytes_, MADV_HUGEPAGE);
    if (OnAcquire)
        OnAcquire(*this);
}

LargeBuffer::~LargeBuffer()
{
    if (OnRelease)
        OnRelease(*this);
    ::munmap(mapping_, mappingBytes_);
}
