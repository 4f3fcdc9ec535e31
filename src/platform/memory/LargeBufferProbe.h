// LargeBuffer's probe of what memory can still be backed, replaced for as long as an override
// lives (to make an allocation fail, or to bound what a virtual run may use). The probe it found
// comes back when it goes, so no test or tool leaves its probe to the next; overrides nest.
#pragma once

#include <cstdint>
#include <functional>

#include "LargeBuffer.h"

class LargeBuffer::ProbeOverride {
public:
    explicit ProbeOverride(std::function<std::uint64_t()> probe);
    ProbeOverride(const ProbeOverride&) = delete;
    ProbeOverride& operator=(const ProbeOverride&) = delete;
    ~ProbeOverride();

private:
    std::function<std::uint64_t()> outer_;
};
