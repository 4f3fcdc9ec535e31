#include "FormValue.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

int FormValue::asInt() const
{
    if (kind != Kind::Integer || integer < std::numeric_limits<int>::min() ||
        integer > std::numeric_limits<int>::max())
        throw EReadError("integer expected");
    return static_cast<int>(integer);
}

const AnsiString& FormValue::asString() const
{
    if (kind != Kind::String)
        throw EReadError("string expected");
    return text;
}

const AnsiString& FormValue::asIdentifier() const
{
    if (kind != Kind::Identifier)
        throw EReadError("identifier expected");
    return text;
}

namespace {
bool sameLetters(const AnsiString& a, const char* b)
{
    const std::string_view other(b);
    return std::equal(a.begin(), a.end(), other.begin(), other.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}
} // namespace

// Identifiers in a description ignore case, as the language of its names does.
bool FormValue::asBool() const
{
    if (kind == Kind::Identifier && sameLetters(text, "True"))
        return true;
    if (kind == Kind::Identifier && sameLetters(text, "False"))
        return false;
    throw EReadError("True or False expected");
}
