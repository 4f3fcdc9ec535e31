// Date, time and number text: the log line's stamp, the log file's name, the regional time
// separator, and the counter's conversions between text and number.
#include <climits>

#include <gtest/gtest.h>

#include "text/SysUtils.h"

namespace {

// Sets the regional time separator for one test and puts the one read at start-up back.
class TimeSeparatorOverride {
public:
    explicit TimeSeparatorOverride(char separator) : saved_(FormatSettings.TimeSeparator)
    {
        FormatSettings.TimeSeparator = separator;
    }
    ~TimeSeparatorOverride() { FormatSettings.TimeSeparator = saved_; }

private:
    char saved_;
};

constexpr const char* StampPattern = "HH:NN:SS ";
constexpr const char* FilePattern = "YYYYMMDD_HHNNSS";

TEST(FormatDateTime, StampAndFileNameFollowTheLocalCalendarAndDropMilliseconds)
{
    struct Case {
        const char* name;
        TDateTime time; // local milliseconds since 1970-01-01 00:00:00
        const char* stamp;
        const char* fileName;
    };
    // clang-format off
    const Case cases[] = {
        {"afternoon, milliseconds dropped not rounded", {1'797'343'509'999}, "14:05:09 ",
         "20261215_140509"},
        {"last millisecond of the year", {1'798'761'599'999}, "23:59:59 ", "20261231_235959"},
        {"first moment of the next year", {1'798'761'600'000}, "00:00:00 ", "20270101_000000"},
        {"leap day", {1'835'438'400'000}, "12:00:00 ", "20280229_120000"},
        {"leap day of a year divisible by 400", {951'868'799'500}, "23:59:59 ",
         "20000229_235959"},
        {"last day of February in a century that is not leap", {4'107'542'399'999},
         "23:59:59 ", "21000228_235959"},
        {"the day after it is the first of March", {4'107'542'400'000}, "00:00:00 ",
         "21000301_000000"},
        {"just before the year 2000", {946'684'799'999}, "23:59:59 ", "19991231_235959"},
        {"the year 2000", {946'684'800'000}, "00:00:00 ", "20000101_000000"},
        {"the epoch", {0}, "00:00:00 ", "19700101_000000"},
        {"the millisecond before the epoch", {-1}, "23:59:59 ", "19691231_235959"},
    };
    // clang-format on
    const TimeSeparatorOverride colon(':');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDateTime(StampPattern, c.time), c.stamp);
        const AnsiString fileName = FormatDateTime(FilePattern, c.time) + ".log";
        EXPECT_EQ(fileName, AnsiString(c.fileName) + ".log");
        EXPECT_EQ(fileName.size(), 19u);
    }
}

TEST(FormatDateTime, SavesJustBeforeAndJustAfterMidnightGetNamesWithDifferentDates)
{
    const TDateTime before{1'798'761'599'999}; // 2026-12-31 23:59:59.999
    const TDateTime after{before.milliseconds + 1};
    EXPECT_EQ(FormatDateTime(FilePattern, before), "20261231_235959");
    EXPECT_EQ(FormatDateTime(FilePattern, after), "20270101_000000");
}

TEST(FormatDateTime, TheRegionalTimeSeparatorChangesTheStampButNotTheFileName)
{
    const TDateTime time{1'797'343'509'999}; // 2026-12-15 14:05:09.999
    const TimeSeparatorOverride dot('.');
    EXPECT_EQ(FormatDateTime(StampPattern, time), "14.05.09 ");
    EXPECT_EQ(FormatDateTime(FilePattern, time), "20261215_140509");
}

TEST(FormatDateTime, TheTimeSeparatorIsTheCharacterAfterTheHourOfTheLocaleTimeFormat)
{
    struct Case {
        const char* name;
        const char* timeFormat;
        char separator;
    };
    const Case cases[] = {
        {"24-hour with colons", "%H:%M:%S", ':'},
        {"24-hour with dots", "%H.%M.%S", '.'},
        {"12-hour with AM/PM", "%I:%M:%S %p", ':'},
        {"empty format", "", ':'},
        {"settings that cannot be read", nullptr, ':'},
        {"hour without a separator", "%H%M", ':'},
        {"hour at the end", "%H", ':'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimeSeparatorOf(c.timeFormat), c.separator);
    }
}

TEST(StrToIntDef, TakesSignedDecimalTextInRangeAndOtherwiseTheDefault)
{
    struct Case {
        const char* text;
        int expected;
    };
    constexpr int Default = -7;
    // clang-format off
    const Case cases[] = {
        {"Label1", Default},         {"0", 0},
        {"2147483647", INT_MAX},     {"-2147483648", INT_MIN},
        {"2147483648", Default},     {"-2147483649", Default},
        {"", Default},               {"-", Default},
        {"+", Default},              {"+5", 5},
        {"++5", Default},            {"+-5", Default},
        {"-+5", Default},            {" 5", Default},
        {"5 ", Default},             {"1,000", Default},
        {"007", 7},                  {"12a", Default},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(StrToIntDef(c.text, Default), c.expected);
    }
}

TEST(IntToStr, WritesPlainDecimalText)
{
    EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(INT_MAX), "2147483647");
}

TEST(IntToStr, RoundTripsThroughStrToIntDef)
{
    for (const int value : {INT_MIN, -1, 0, 1, 99, INT_MAX})
        EXPECT_EQ(StrToIntDef(IntToStr(value), 12345), value);
}

} // namespace
