// Field-like properties: `Timer1->Enabled = true` reads as a plain assignment but runs the
// owner's setter, so components keep their peers and timers in step with their state.
#pragma once

#include <utility>

template <class Owner, class T, void (Owner::*Setter)(T)> class Property {
public:
    Property(Owner* owner, T initial) : owner_(owner), value_(std::move(initial)) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    operator const T&() const { return value_; }
    const T& get() const { return value_; }

    Property& operator=(T value)
    {
        (owner_->*Setter)(std::move(value));
        return *this;
    }

private:
    friend Owner;
    Owner* owner_;
    T value_;
};

// A property that only its owner writes.
template <class Owner, class T> class ReadOnly {
public:
    explicit ReadOnly(T initial) : value_(std::move(initial)) {}
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

    operator const T&() const { return value_; }

private:
    friend Owner;
    T value_;
};
