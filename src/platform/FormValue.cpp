#include "FormValue.h"

#include <limits>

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

bool FormValue::asBool() const
{
    if (kind == Kind::Identifier && text == "True")
        return true;
    if (kind == Kind::Identifier && text == "False")
        return false;
    throw EReadError("True or False expected");
}
