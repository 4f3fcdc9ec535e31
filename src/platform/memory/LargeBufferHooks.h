// LargeBuffer's hooks replaced for as long as an override lives: the probe of what memory can
// still be backed (to make an allocation fail), and the calls made with every buffer once it
// is obtained and just before it is released (to look at what a computation stored, or to
// let virtual time pass for it). The hooks it found come back when it goes, so no test or
// tool leaves its hooks to the next. Overrides nest, the inner one going first; an inner
// hook that adds to the outer one instead of replacing it calls outerOnAcquire() or
// outerOnRelease().
#pragma once

#include <cstdint>
#include <functional>

#include "LargeBuffer.h"

class LargeBuffer::Hooks {
public:
    using Probe = std::function<std::uint64_t()>;
    using Watcher = std::function<void(const LargeBuffer&)>;

    Hooks();
    Hooks(const Hooks&) = delete;
    Hooks& operator=(const Hooks&) = delete;
    ~Hooks();

    void availableMemory(Probe probe);
    void onAcquire(Watcher watcher);
    void onRelease(Watcher watcher);

    // The hooks in place when this override began; empty when there were none.
    const Watcher& outerOnAcquire() const { return outerOnAcquire_; }
    const Watcher& outerOnRelease() const { return outerOnRelease_; }

private:
    Probe outerAvailableMemory_;
    Watcher outerOnAcquire_;
    Watcher outerOnRelease_;
};
