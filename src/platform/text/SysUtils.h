// Date, time and number text as the program's world knows them.
#pragma once

#include "AnsiString.h"
#include "TDateTime.h"

// Formats `dateTime` by `format`: YYYY year, MM month, DD day, HH hour (00-23), NN minute,
// SS second (milliseconds dropped), ':' the locale's time separator; text in double or
// single quotes and every other character stand for themselves.
AnsiString FormatDateTime(const AnsiString& format, TDateTime dateTime);

// Regional settings used by the formatting. TimeSeparator is one whole character, in UTF-8
// like all our text; it comes from the user's LC_TIME locale at start-up.
struct TFormatSettings {
    AnsiString TimeSeparator;
};
extern TFormatSettings FormatSettings;

// The separator that follows the hour in a strftime-style time format (UTF-8): its first
// whole character, or ':' when none follows or what follows is no separator (a blank, a
// letter or digit of any script, another directive, or bytes that are not UTF-8).
AnsiString timeSeparatorOf(const char* timeFormat);

// The time separator of the user's LC_TIME locale as the environment names it now, ':'
// when that locale cannot be read.
AnsiString localeTimeSeparator();

// `text` as a signed 32-bit number, else `defaultValue`. Taken: leading blanks, one sign,
// then decimal digits, or hexadecimal digits after '$' or "0x" (up to FFFFFFFF, read as a
// 32-bit pattern, so $FFFFFFFF is -1). Anything else, trailing blanks and values out of
// range included, gives `defaultValue`.
int StrToIntDef(const AnsiString& text, int defaultValue);

// The decimal text of `value`: '-' for negatives, no leading zeros, blanks or grouping.
AnsiString IntToStr(int value);
