// Functions that listen for as long as they live, for tests that follow a run as it goes: each
// joins one list of listeners when made and leaves it when it goes.
#pragma once

#include <functional>
#include <utility>

#include "backend_headless/HeadlessBackend.h"
#include "memory/LargeBuffer.h"
#include "text/TStrings.h"

// Told of every change a headless peer is told of.
class OnPeerChange final : HeadlessBackend::PeerChange {
public:
    OnPeerChange(HeadlessBackend& backend, std::function<void(TControl&, Aspect)> call)
        : backend_(backend), call_(std::move(call))
    {
        backend_.peerChanges().add(*this);
    }
    OnPeerChange(const OnPeerChange&) = delete;
    OnPeerChange& operator=(const OnPeerChange&) = delete;
    ~OnPeerChange() { backend_.peerChanges().remove(*this); }

private:
    void changed(TControl& control, Aspect aspect) override { call_(control, aspect); }

    HeadlessBackend& backend_;
    std::function<void(TControl&, Aspect)> call_;
};

// Told of every poll of a backend, before the input that has fallen due is delivered.
class OnPoll final : BackendObserver {
public:
    OnPoll(Backend& backend, std::function<void()> call) : backend_(backend), call_(std::move(call))
    {
        backend_.observers().add(*this);
    }
    OnPoll(const OnPoll&) = delete;
    OnPoll& operator=(const OnPoll&) = delete;
    ~OnPoll() override { backend_.observers().remove(*this); }

private:
    void polled() override { call_(); }

    Backend& backend_;
    std::function<void()> call_;
};

// Told of every work buffer once it is obtained and just before it is released, after the
// watchers added before it (a virtual run's, which lets the rest of the computation pass then).
class OnBuffers final : LargeBuffer::Watcher {
public:
    using Call = std::function<void(const LargeBuffer&)>;
    OnBuffers(Call acquired, Call released)
        : acquired_(std::move(acquired)), released_(std::move(released))
    {
        LargeBuffer::watchers().add(*this);
    }
    OnBuffers(const OnBuffers&) = delete;
    OnBuffers& operator=(const OnBuffers&) = delete;
    ~OnBuffers() { LargeBuffer::watchers().remove(*this); }

private:
    void acquired(const LargeBuffer& buffer) override
    {
        if (acquired_)
            acquired_(buffer);
    }
    void released(const LargeBuffer& buffer) override
    {
        if (released_)
            released_(buffer);
    }

    Call acquired_;
    Call released_;
};

// Told of every line added to a string list, after the listeners added before it.
class OnLine final : TStrings::Observer {
public:
    OnLine(TStrings& lines, std::function<void(std::string_view)> call)
        : lines_(lines), call_(std::move(call))
    {
        lines_.observers().add(*this);
    }
    OnLine(const OnLine&) = delete;
    OnLine& operator=(const OnLine&) = delete;
    ~OnLine() { lines_.observers().remove(*this); }

private:
    void added(int index) override { call_(lines_[index]); }

    TStrings& lines_;
    std::function<void(std::string_view)> call_;
};
