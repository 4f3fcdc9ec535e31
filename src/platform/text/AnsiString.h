// Text of the program's world: 8-bit strings stored and written byte for byte.
#pragma once

#include <string>

using AnsiString = std::string;
