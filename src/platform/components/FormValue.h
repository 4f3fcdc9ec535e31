// A value as written in a form description: a number, a quoted string, an identifier
// (true, false, alTop, clBtnFace, a handler name) or a set such as [fsBold].
#pragma once

#include <cstdint>
#include <vector>

#include "text/AnsiString.h"
#include "text/Exceptions.h"

struct FormValue {
    enum class Kind { Integer, String, Identifier, Set };

    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    AnsiString text;               // String and Identifier
    std::vector<AnsiString> items; // Set

    int asInt() const;
    const AnsiString& asString() const;
    const AnsiString& asIdentifier() const;
    bool asBool() const;
};
