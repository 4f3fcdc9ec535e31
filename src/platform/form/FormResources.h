// Form descriptions compiled into the binary, found by their form class name.
#pragma once

#include "text/AnsiString.h"

// Registers `text` as the description of `className`; called from generated code at start.
void registerFormResource(const char* className, const char* text);

// Removes the description of `className`; a form of that class can then not be created.
void unregisterFormResource(const char* className);

// The registered description of `className`, or null.
const AnsiString* findFormResource(const AnsiString& className);
