// Date, time and number text as the program's world knows them.
#pragma once

#include "AnsiString.h"
#include "TDateTime.h"

// Formats `dateTime` by `format`: YYYY year, MM month, DD day, HH hour (00-23), NN minute,
// SS second (milliseconds dropped), ':' the locale's time separator; text in double or
// single quotes and every other character stand for themselves.
AnsiString FormatDateTime(const AnsiString& format, TDateTime dateTime);

// Regional settings used by the formatting. TimeSeparator comes from the user's LC_TIME
// locale at start-up, ':' when it cannot be read.
struct TFormatSettings {
    char TimeSeparator;
};
extern TFormatSettings FormatSettings;

// The separator that follows the hour in a strftime-style time format, ':' when none does.
char TimeSeparatorOf(const char* timeFormat);

// `text` as a signed 32-bit decimal number (optional sign, digits only), else `defaultValue`.
int StrToIntDef(const AnsiString& text, int defaultValue);

// The decimal text of `value`: '-' for negatives, no leading zeros, blanks or grouping.
AnsiString IntToStr(int value);
