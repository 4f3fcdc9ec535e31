// Reading UTF-8 one sequence at a time, for text that may hold bytes that are not UTF-8.
#pragma once

#include <cstddef>

#include "AnsiString.h"

// The UTF-8 sequence that starts at `pos`: its length, 0 when the bytes there are not one
// whole, shortest-form sequence of a Unicode scalar value; its code point in `codePoint`.
std::size_t utf8SequenceAt(const AnsiString& text, std::size_t pos, char32_t& codePoint);
