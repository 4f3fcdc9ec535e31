#include "LargeBufferProbe.h"

#include <utility>

LargeBuffer::ProbeOverride::ProbeOverride(std::function<std::uint64_t()> probe)
    : outer_(std::exchange(AvailableMemory, std::move(probe)))
{
}

LargeBuffer::ProbeOverride::~ProbeOverride()
{
    AvailableMemory = std::move(outer_);
}
