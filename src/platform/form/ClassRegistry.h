// Creates components by class name, as a form description names them.
#pragma once

#include "text/AnsiString.h"

class TComponent;

// A new component of class `className` owned by `owner`, or null for an unknown class.
TComponent* createComponent(const AnsiString& className, TComponent* owner);
