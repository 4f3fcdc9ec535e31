// An event handler bound to its object: called with the component that raised the event.
// Two handlers are the same handler when both are bound to one method of one object, or when
// one is a copy of the other (any other callable); an empty handler is the same only as
// another empty one. Components use this to tell a handler they already have.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

class TObject;

class TNotifyEvent {
public:
    TNotifyEvent() = default;
    TNotifyEvent(std::nullptr_t) {}

    template <class Object>
    TNotifyEvent(Object* object, void (Object::*method)(TObject*))
        : call_(std::make_shared<const Call>(
              [object, method](TObject* Sender) { (object->*method)(Sender); })),
          object_(object)
    {
        static_assert(sizeof method == sizeof method_, "a method pointer of another size");
        std::memcpy(method_.data(), &method, sizeof method);
    }

    template <class Function>
    requires std::invocable<Function&, TObject*> &&
        (!std::same_as<std::remove_cvref_t<Function>, TNotifyEvent>)&&(
            !std::same_as<std::remove_cvref_t<Function>, std::nullptr_t>)
            TNotifyEvent(Function function)
        : call_(std::make_shared<const Call>(std::move(function)))
    {
    }

    void operator()(TObject* Sender) const { (*call_)(Sender); }
    explicit operator bool() const { return call_ != nullptr; }

    bool operator==(const TNotifyEvent& other) const
    {
        if (object_ != nullptr || other.object_ != nullptr)
            return object_ == other.object_ && method_ == other.method_;
        return call_ == other.call_;
    }

private:
    class Probe;
    using Call = std::function<void(TObject*)>;

    std::shared_ptr<const Call> call_;
    // For a handler bound to a method: the object and the method pointer's bytes.
    const void* object_ = nullptr;
    std::array<unsigned char, sizeof(void (Probe::*)(TObject*))> method_{};
};
