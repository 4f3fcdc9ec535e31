#include "LargeBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t HugePage = 2u << 20;
constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// A value of the form "Key:   123 kB" from a meminfo file, in bytes.
std::uint64_t memAvailable(const std::string& meminfoPath)
{
    std::ifstream meminfo(meminfoPath);
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    }
    return Unlimited;
}

std::uint64_t readNumber(const std::string& path)
{
    std::ifstream file(path);
    std::uint64_t value = 0;
    if (file >> value)
        return value;
    return Unlimited; // absent, or "max": no limit
}

// The value of `key` in a memory.stat file ("key value" lines); 0 when absent.
std::uint64_t statValue(const std::string& path, const std::string& wanted)
{
    std::ifstream stat(path);
    std::string key;
    std::uint64_t value = 0;
    while (stat >> key >> value) {
        if (key == wanted)
            return value;
    }
    return 0;
}

// What the memory cgroups still allow: the smallest of limit less usage (cgroup v2 or v1)
// over the process's own cgroup and each of its ancestors, down to the mount's root, where a
// container sees its own. Inactive file cache is reclaimed before the limit bites, so it
// does not count as used.
std::uint64_t cgroupHeadroom(const std::string& root)
{
    std::ifstream cgroups(root + "/proc/self/cgroup");
    std::string v2Path;
    std::string v1Path;
    for (std::string line; std::getline(cgroups, line);) {
        if (line.starts_with("0::"))
            v2Path = line.substr(3);
        else if (const auto at = line.find(":memory:"); at != std::string::npos)
            v1Path = line.substr(at + 8);
    }
    std::uint64_t headroom = Unlimited;
    const auto consider = [&headroom](std::string path, const char* limitFile,
                                      const char* usageFile, const char* cacheKey) {
        for (;;) {
            const std::uint64_t limit = readNumber(path + "/" + limitFile);
            std::uint64_t usage = readNumber(path + "/" + usageFile);
            if (limit != Unlimited && usage != Unlimited) {
                usage -= std::min(usage, statValue(path + "/memory.stat", cacheKey));
                headroom = std::min(headroom, limit > usage ? limit - usage : 0);
            }
            const auto slash = path.find_last_of('/');
            if (slash == std::string::npos || path.ends_with("/cgroup") ||
                path.ends_with("/cgroup/memory"))
                return;
            path.erase(slash);
        }
    };
    consider(root + "/sys/fs/cgroup" + v2Path, "memory.max", "memory.current", "inactive_file");
    consider(root + "/sys/fs/cgroup/memory" + v1Path, "memory.limit_in_bytes",
             "memory.usage_in_bytes", "total_inactive_file");
    return headroom;
}

// Bytes of [data, data + bytes) that are resident; `data` is page aligned.
std::uint64_t residentBytes(void* data, std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (::mincore(data, bytes, resident.data()) != 0)
        return 0; // unknown: count it all as untouched
    return static_cast<std::uint64_t>(std::count_if(resident.begin(), resident.end(),
                                                    [](unsigned char r) { return (r & 1) != 0; })) *
           page;
}

} // namespace

std::function<std::uint64_t()> LargeBuffer::AvailableMemory = LargeBuffer::systemAvailableMemory;
ObserverList<LargeBuffer::Watcher> LargeBuffer::watchers_;
LargeBuffer* LargeBuffer::live_ = nullptr;

std::uint64_t LargeBuffer::systemAvailableMemory()
{
    return availableMemoryUnder("");
}

std::uint64_t LargeBuffer::availableMemoryUnder(const std::string& root)
{
    return std::min(memAvailable(root + "/proc/meminfo"), cgroupHeadroom(root));
}

std::uint64_t LargeBuffer::untouchedBytes()
{
    std::uint64_t untouched = 0;
    for (const LargeBuffer* buffer = live_; buffer != nullptr; buffer = buffer->next_)
        untouched +=
            buffer->bytes_ -
            std::min<std::uint64_t>(buffer->bytes_, residentBytes(buffer->data_, buffer->bytes_));
    return untouched;
}

int LargeBuffer::liveBuffers()
{
    int count = 0;
    for (const LargeBuffer* buffer = live_; buffer != nullptr; buffer = buffer->next_)
        ++count;
    return count;
}

std::uint64_t LargeBuffer::liveBytes()
{
    std::uint64_t bytes = 0;
    for (const LargeBuffer* buffer = live_; buffer != nullptr; buffer = buffer->next_)
        bytes += buffer->bytes_;
    return bytes;
}

LargeBuffer::LargeBuffer(std::size_t bytes) : bytes_(bytes)
{
    const std::uint64_t available = AvailableMemory();
    const std::uint64_t claimed = untouchedBytes();
    if (available < Reserve || available - Reserve < claimed ||
        available - Reserve - claimed < bytes)
        throw std::bad_alloc();
#ifdef __EMSCRIPTEN__
    // A browser's runtime zeroes an anonymous mapping as it hands it out, a pass over the whole
    // block before the computation's own, and its memory has no huge pages: a plain allocation.
    mappingBytes_ = bytes;
    mapping_ = std::malloc(bytes);
    if (mapping_ == nullptr)
        throw std::bad_alloc();
    data_ = mapping_;
#else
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
#endif
    next_ = live_;
    if (live_ != nullptr)
        live_->previous_ = this;
    live_ = this;
    watchers_.notify([this](Watcher& watcher) { watcher.acquired(*this); });
}

LargeBuffer::~LargeBuffer()
{
    watchers_.notify([this](Watcher& watcher) { watcher.released(*this); });
    (previous_ != nullptr ? previous_->next_ : live_) = next_;
    if (next_ != nullptr)
        next_->previous_ = previous_;
#ifdef __EMSCRIPTEN__
    std::free(mapping_);
#else
    ::munmap(mapping_, mappingBytes_);
#endif
}
