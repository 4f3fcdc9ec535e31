#include "LargeBufferHooks.h"

#include <utility>

LargeBuffer::Hooks::Hooks()
    : outerAvailableMemory_(AvailableMemory), outerOnAcquire_(OnAcquire), outerOnRelease_(OnRelease)
{
}

LargeBuffer::Hooks::~Hooks()
{
    AvailableMemory = std::move(outerAvailableMemory_);
    OnAcquire = std::move(outerOnAcquire_);
    OnRelease = std::move(outerOnRelease_);
}

void LargeBuffer::Hooks::availableMemory(Probe probe)
{
    AvailableMemory = std::move(probe);
}

void LargeBuffer::Hooks::onAcquire(Watcher watcher)
{
    OnAcquire = std::move(watcher);
}

void LargeBuffer::Hooks::onRelease(Watcher watcher)
{
    OnRelease = std::move(watcher);
}
