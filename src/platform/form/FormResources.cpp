#include "FormResources.h"

#include <map>

namespace {
std::map<AnsiString, AnsiString>& resources()
{
    static std::map<AnsiString, AnsiString> table;
    return table;
}
} // namespace

void registerFormResource(const char* className, const char* text)
{
    resources()[className] = text;
}

void unregisterFormResource(const char* className)
{
    resources().erase(className);
}

const AnsiString* findFormResource(const AnsiString& className)
{
    const auto found = resources().find(className);
    return found == resources().end() ? nullptr : &found->second;
}
