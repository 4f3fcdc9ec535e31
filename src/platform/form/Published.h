// What a form class publishes to its description: its class name, the fields that receive
// the components the description creates, and the handlers its events bind to, all by name.
#pragma once

#include <functional>
#include <vector>

#include "components/TComponent.h"
#include "text/AnsiString.h"

struct Published {
    struct Field {
        AnsiString name;
        // Stores the component in the field; false when its class does not fit the field.
        std::function<bool(TComponent*)> assign;
    };
    struct Method {
        AnsiString name;
        TNotifyEvent handler;
    };

    AnsiString className;
    std::vector<Field> fields;
    std::vector<Method> methods;
};

template <class T> Published::Field PublishedField(const char* name, T*& field)
{
    return {name, [&field](TComponent* component) {
                auto* typed = dynamic_cast<T*>(component);
                if (typed == nullptr)
                    return false;
                field = typed;
                return true;
            }};
}

template <class Form>
Published::Method PublishedMethod(const char* name, Form* form, void (Form::*method)(TObject*))
{
    return {name, TNotifyEvent(form, method)};
}
