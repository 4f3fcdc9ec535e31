// The listeners of one kind of event, told in the order they were added. A listener may be
// added or removed while the list is telling its listeners, from inside one of them or from
// anything they call, to any depth: one removed then is told nothing more, even in the round
// under way; one added then is told from the next round on. A listener is removed before it
// goes, or outlives the list.
//
// On the one thread that runs a loop; telling an empty list costs a test of its size, so a
// caller tells it without asking first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <class Observer> class ObserverList {
public:
    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    void add(Observer& observer) { observers_.push_back(&observer); }
    // Does nothing when `observer` is not in the list.
    void remove(Observer& observer)
    {
        const auto found = std::find(observers_.begin(), observers_.end(), &observer);
        if (found == observers_.end())
            return;
        if (rounds_ > 0) {
            *found = nullptr; // dropped once every round under way has ended
            removedInRound_ = true;
        } else {
            observers_.erase(found);
        }
    }
    bool empty() const { return observers_.empty(); }

    // Calls `toEach(observer)` for each listener in the list now, in order.
    template <class ToEach> void notify(ToEach&& toEach)
    {
        if (observers_.empty())
            return;
        const Round round(*this);
        const std::size_t count = observers_.size();
        for (std::size_t index = 0; index < count; ++index) {
            if (Observer* observer = observers_[index])
                toEach(*observer);
        }
    }

private:
    // Counts the rounds under way, and drops the removed listeners when the last one ends, also
    // when a listener throws.
    class Round {
    public:
        explicit Round(ObserverList& list) : list_(list) { ++list_.rounds_; }
        Round(const Round&) = delete;
        Round& operator=(const Round&) = delete;
        ~Round()
        {
            if (--list_.rounds_ == 0 && list_.removedInRound_) {
                std::erase(list_.observers_, nullptr);
                list_.removedInRound_ = false;
            }
        }

    private:
        ObserverList& list_;
    };

    std::vector<Observer*> observers_;
    int rounds_ = 0;
    bool removedInRound_ = false;
};
