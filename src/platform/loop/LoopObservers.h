// Several watchers of one loop: the loop takes a single observer, and this one tells each
// of those added, in the order they were added, of every dispatch, pump call and posted message.
// Watchers are added before the loop runs and outlive it, or the observation ends before they go.
#pragma once

#include <vector>

#include "LoopObserver.h"

class LoopObservers final : public LoopObserver {
public:
    void add(LoopObserver& observer) { observers_.push_back(&observer); }
    bool empty() const { return observers_.empty(); }

    void dispatchBegin(MessageTarget& target) override
    {
        for (LoopObserver* observer : observers_)
            observer->dispatchBegin(target);
    }
    void dispatchEnd(MessageTarget& target) override
    {
        for (LoopObserver* observer : observers_)
            observer->dispatchEnd(target);
    }
    void pumpBegin() override
    {
        for (LoopObserver* observer : observers_)
            observer->pumpBegin();
    }
    void pumpEnd() override
    {
        for (LoopObserver* observer : observers_)
            observer->pumpEnd();
    }
    void posted(const Message& message) override
    {
        for (LoopObserver* observer : observers_)
            observer->posted(message);
    }

private:
    std::vector<LoopObserver*> observers_;
};
