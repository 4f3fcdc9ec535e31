// A large block of memory for one run of a computation: an anonymous mapping aligned to
// 2 MiB and advised for huge pages, so filling it costs few page faults, returned to the
// system when the buffer goes (in a browser, a plain allocation). Nothing is kept between
// buffers.
//
// Linux grants a large mapping even when nothing can back it and the out-of-memory killer
// ends the process later, so the buffer first checks that the memory can be backed and
// throws std::bad_alloc when it cannot, as well as when the mapping itself fails. A page
// counts against the system's available memory only once it is touched, so the check adds
// the untouched pages of every live buffer (a run suspended early in its computation holds
// a buffer it has barely touched) to the new buffer's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "observers/ObserverList.h"

class LargeBuffer {
public:
    explicit LargeBuffer(std::size_t bytes);
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    ~LargeBuffer();

    void* data() const { return data_; }
    std::size_t size() const { return bytes_; }

    // Memory kept free for the rest of the system and the program.
    static constexpr std::uint64_t Reserve = 128ull << 20;

    // Replaces the probe of what memory can still be backed for as long as it lives
    // (LargeBufferProbe.h).
    class ProbeOverride;

    // A listener of every buffer: told once it is obtained and just before it is released (to
    // look at what a computation stored, to time it, or to let virtual time pass for it).
    class Watcher {
    public:
        virtual void acquired(const LargeBuffer& buffer) = 0;
        virtual void released(const LargeBuffer& buffer) = 0;

    protected:
        ~Watcher() = default;
    };
    static ObserverList<Watcher>& watchers() { return watchers_; }

    // Bytes that can still be backed: MemAvailable, capped by the headroom of the memory
    // cgroups of the process and its ancestors, where reclaimable file cache does not count
    // as used. What the buffer asks unless a ProbeOverride gives it another probe.
    static std::uint64_t systemAvailableMemory();
    // The same, read from the proc and cgroup files under `root` instead of "/".
    static std::uint64_t availableMemoryUnder(const std::string& root);

    // Bytes of the live buffers that are not backed yet: what they can still claim.
    static std::uint64_t untouchedBytes();
    static int liveBuffers();
    static std::uint64_t liveBytes();

private:
    // The probe of what can still be backed; set only through ProbeOverride, which puts it back.
    static std::function<std::uint64_t()> AvailableMemory;
    static ObserverList<Watcher> watchers_;

    void* data_ = nullptr;
    std::size_t bytes_;
    void* mapping_ = nullptr;
    std::size_t mappingBytes_ = 0;
    // The live buffers, linked through themselves so that keeping the list never allocates.
    LargeBuffer* previous_ = nullptr;
    LargeBuffer* next_ = nullptr;
    static LargeBuffer* live_;
};
