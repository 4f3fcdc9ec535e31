// The current local time, from the application's clock, so that a virtual clock stamps
// reproducible times.
#pragma once

#include "text/TDateTime.h"

TDateTime Now();
