// Date, time and number text: the log line's stamp, the log file's name, the regional time
// separator, and the counter's conversions between text and number.
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "text/SysUtils.h"

namespace {

// Sets the regional time separator for one test and puts the one read at start-up back.
class TimeSeparatorOverride {
public:
    // The initialiser list copies the current separator before the body overwrites it. The setting
    // is global, so a test that changed it without this class would affect the tests after it.
    explicit TimeSeparatorOverride(AnsiString separator) : saved_(FormatSettings.TimeSeparator)
    {
        FormatSettings.TimeSeparator = std::move(separator);
    }
    // Runs on every way out of the scope, including an early return from a failed assertion.
    // Nested overrides unwind in reverse order and so end at the first value.
    ~TimeSeparatorOverride() { FormatSettings.TimeSeparator = saved_; }

private:
    AnsiString saved_;
};

// Minutes are NN because MM is the month, as the file pattern shows. The colons stand for the
// regional separator, not for a literal character.
constexpr const char* StampPattern = "HH:NN:SS ";
// Holds no separator character, so names stay the same length and order by time under any regional
// setting.
constexpr const char* FilePattern = "YYYYMMDD_HHNNSS";

// Checks the calendar at its edges: leap years, the turn of a year and of a century, and times
// before the epoch. Each time goes through both patterns, so date and clock parts are checked
// against the same instant.
TEST(FormatDateTime, StampAndFileNameFollowTheLocalCalendarAndDropMilliseconds)
{
    struct Case {
        const char* name;
        // For 1797343509999, 20802 whole days leave 50709999 ms, which is 14 h, 5 min, 9 s and 999
        // ms. The rest is cut off, giving 14:05:09. The value -1 needs division that rounds down:
        // truncation toward zero would give 00:00:00 on 1970-01-01 instead of 23:59:59 the day
        // before.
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
    const TimeSeparatorOverride colon(":");
    // The expected stamps are written with colons, so the separator is pinned above; otherwise the
    // result would depend on the locale of the machine.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDateTime(StampPattern, c.time), c.stamp);
        const AnsiString fileName = FormatDateTime(FilePattern, c.time) + ".log";
        EXPECT_EQ(fileName, AnsiString(c.fileName) + ".log");
        // Eight digits of date, an underscore, six of time and the four characters of ".log" make
        // 19.
        EXPECT_EQ(fileName.size(), 19u);
    }
}

TEST(FormatDateTime, SavesJustBeforeAndJustAfterMidnightGetNamesWithDifferentDates)
{
    const TDateTime before{1'798'761'599'999}; // 2026-12-31 23:59:59.999
    // One millisecond more changes day, month and year together, so two saves this close still get
    // different names.
    const TDateTime after{before.milliseconds + 1};
    EXPECT_EQ(FormatDateTime(FilePattern, before), "20261231_235959");
    EXPECT_EQ(FormatDateTime(FilePattern, after), "20270101_000000");
}

TEST(FormatDateTime, TheRegionalTimeSeparatorChangesTheStampButNotTheFileName)
{
    const TDateTime time{1'797'343'509'999}; // 2026-12-15 14:05:09.999
    struct Case {
        const char* separator;
        const char* stamp;
    };
    // The second separator, U+2236, takes three bytes in UTF-8. It must be inserted whole, which
    // makes that stamp 13 bytes long instead of 9.
    for (const Case& c : {Case{".", "14.05.09 "}, Case{"\u2236", "14\u223605\u223609 "}}) {
        SCOPED_TRACE(c.separator);
        // Lives for one round of the loop, so the second case starts from the original separator
        // and not from the first case's dot.
        const TimeSeparatorOverride separator(c.separator);
        EXPECT_EQ(FormatDateTime(StampPattern, time), c.stamp);
        EXPECT_EQ(FormatDateTime(FilePattern, time), "20261215_140509");
    }
}

// The character after %H counts as a separator if it is a well-formed punctuation-like character.
// Letters, digits, blanks, broken UTF-8 and a missing format all give a colon.
TEST(FormatDateTime, TheTimeSeparatorIsTheWholeCharacterAfterTheHourOfTheLocaleTimeFormat)
{
    struct Case {
        const char* name;
        const char* timeFormat;
        const char* separator;
    };
    // The malformed rows guard against copying raw bytes into the log. The pair C0 BA, for
    // example, is an overlong form of ':', and the expected result is the plain one-byte colon,
    // not those two bytes.
    const Case cases[] = {
        {"24-hour with colons", "%H:%M:%S", ":"},
        {"24-hour with dots", "%H.%M.%S", "."},
        {"12-hour with AM/PM", "%I:%M:%S %p", ":"},
        {"a two-byte separator", "%H\u00b7%M\u00b7%S", "\u00b7"},
        {"a three-byte separator", "%H\u2236%M\u2236%S", "\u2236"},
        {"a four-byte separator", "%H\U0001F552%M", "\U0001F552"},
        {"hour units, not a separator (Japanese)", "%H\u6642%M\u5206%S\u79d2", ":"},
        {"hour units after a blank (Korean)", "%H\uc2dc %M\ubd84 %S\ucd08", ":"},
        {"an ideographic blank", "%H\u3000%M", ":"},
        {"a lone lead byte", "%H\xe6%M", ":"},
        {"a sequence cut short", "%H\xe2\x88", ":"},
        {"an overlong encoding of ':'", "%H\xc0\xba%M", ":"},
        {"a Latin-1 byte", "%H\xb7%M", ":"},
        {"empty format", "", ":"},
        {"settings that cannot be read", nullptr, ":"},
        {"hour without a separator", "%H%M", ":"},
        {"a digit after the hour", "%H0%M", ":"},
        {"hour at the end", "%H", ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(timeSeparatorOf(c.timeFormat), c.separator);
    }
}

// Locales built for the test with localedef into a private directory that LOCPATH names;
// LC_ALL chooses one of them while a case runs.
class LocaleTimeSeparatorTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in the buffer it is given, so the pattern must be a modifiable
    // string. The environment is saved here, before a test can change it.
    LocaleTimeSeparatorTest()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-locales-XXXXXX");
        directory_ = ::mkdtemp(pattern.data());
        saved_ = {read("LOCPATH"), read("LC_ALL")};
    }
    // The environment belongs to the whole process, so it is put back even when a test fails. The
    // compiled locales are deleted after LOCPATH has stopped pointing at them.
    ~LocaleTimeSeparatorTest() override
    {
        restore("LOCPATH", saved_.first);
        restore("LC_ALL", saved_.second);
        std::filesystem::remove_all(directory_);
    }

    // Builds the locale `name` whose time format is `timeFormat` (localedef's <Uxxxx> names).
    void build(const std::string& name, const std::string& timeFormat)
    {
        const std::filesystem::path source = directory_ / (name + ".source");
        // The stream is a temporary that is closed at the end of this statement, so the whole
        // source is on disk before localedef reads it.
        std::ofstream(source) << "LC_TIME\n"
                                 "abday \"Sun\";\"Mon\";\"Tue\";\"Wed\";\"Thu\";\"Fri\";\"Sat\"\n"
                                 "day \"Sunday\";\"Monday\";\"Tuesday\";\"Wednesday\";"
                                 "\"Thursday\";\"Friday\";\"Saturday\"\n"
                                 "abmon \"Jan\";\"Feb\";\"Mar\";\"Apr\";\"May\";\"Jun\";\"Jul\";"
                                 "\"Aug\";\"Sep\";\"Oct\";\"Nov\";\"Dec\"\n"
                                 "mon \"January\";\"February\";\"March\";\"April\";\"May\";"
                                 "\"June\";\"July\";\"August\";\"September\";\"October\";"
                                 "\"November\";\"December\"\n"
                                 "d_t_fmt \"%a %d %b %Y %T\"\nd_fmt \"%d/%m/%Y\"\n"
                              << "t_fmt \"" << timeFormat << "\"\n"
                              << "am_pm \"AM\";\"PM\"\nt_fmt_ampm \"\"\nEND LC_TIME\n";
        // -c: the other categories are left out on purpose. Paths are our own temporaries.
        const std::string command = "localedef --no-archive -c -f UTF-8 -i '" + source.string() +
                                    "' '" + (directory_ / name).string() + "' >/dev/null 2>&1";
        // The exit status is not looked at; whether the locale was built is decided by the LC_TIME
        // file checked next.
        std::system(command.c_str());
        // A failed assertion here returns from build, not from the test that called it, so the
        // test goes on and its own checks run as well.
        ASSERT_TRUE(std::filesystem::exists(directory_ / name / "LC_TIME"))
            << "localedef (package libc-bin, charmaps from locales) did not build " << name;
    }

    // The two variables are set anew for each call, so localeTimeSeparator has to consult the
    // environment each time; an answer remembered from an earlier call would fail the later rows.
    AnsiString separatorUnder(const std::string& locale)
    {
        ::setenv("LOCPATH", directory_.c_str(), 1);
        ::setenv("LC_ALL", locale.c_str(), 1);
        return localeTimeSeparator();
    }

private:
    // Keeps "not set" apart from "set but empty", and copies the text because the pointer from
    // getenv may become invalid when the variable is changed.
    static std::optional<std::string> read(const char* name)
    {
        const char* value = std::getenv(name);
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    }
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        // A variable that did not exist is removed again; leaving it empty would not be the state
        // the test started from.
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::filesystem::path directory_;
    std::pair<std::optional<std::string>, std::optional<std::string>> saved_;
};

TEST_F(LocaleTimeSeparatorTest, ReadsTheLocalesSeparatorAsAWholeCharacterAndFallsBackToAColon)
{
    // The made-up xx_ names keep an installed locale from being picked up in place of the ones
    // built here.
    build("xx_DOT.UTF-8", "%H.%M.%S");
    build("xx_RATIO.UTF-8", "%H<U2236>%M<U2236>%S");
    build("xx_UNITS.UTF-8", "%H<U6642>%M<U5206>%S<U79D2>");
    struct Case {
        const char* locale;
        const char* separator;
    };
    const Case cases[] = {
        {"C", ":"},
        {"xx_DOT.UTF-8", "."},
        {"xx_RATIO.UTF-8", "\u2236"},
        {"xx_UNITS.UTF-8", ":"},
        {"xx_NOWHERE.UTF-8", ":"}, // cannot be read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(separatorUnder(c.locale), c.separator);
    }
}

// Decimal text must fit an int, while hexadecimal text may use all 32 bits and wraps: $FFFFFFFF is
// -1 and $80000000 is INT_MIN, but $100000000 needs a 33rd bit and gives the default. Leading
// blanks are skipped, tabs and trailing blanks are not, and a sign stands before the $ or 0x.
TEST(StrToIntDef, TakesDecimalAndHexadecimalTextInRangeAndOtherwiseTheDefault)
{
    struct Case {
        const char* text;
        int expected;
    };
    // No row expects -7 as a parsed value, so a result of -7 can be read as "refused".
    constexpr int Default = -7;
    // clang-format off
    const Case cases[] = {
        {"Label1", Default},         {"0", 0},
        {"2147483647", INT_MAX},     {"-2147483648", INT_MIN},
        {"2147483648", Default},     {"-2147483649", Default},
        {"", Default},               {"-", Default},
        {"+", Default},              {"+5", 5},
        {"++5", Default},            {"+-5", Default},
        {"-+5", Default},            {" 5", 5},
        {"   -12", -12},             {" + 3", Default},
        {"\t5", Default},            {"5 ", Default},
        {"1,000", Default},          {"007", 7},
        {"12a", Default},            {"$1F", 31},
        {"$1f", 31},                 {"0x1F", 31},
        {"0X1f", 31},                {"-$10", -16},
        {"+0x10", 16},               {" $7FFFFFFF", INT_MAX},
        {"$80000000", INT_MIN},      {"$FFFFFFFF", -1},
        {"$100000000", Default},     {"0xFFFFFFFFF", Default},
        {"$", Default},              {"0x", Default},
        {"$-5", Default},            {"0x+5", Default},
        {"$G", Default},             {"x10", Default},
        {"99999999999999999999", Default},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The quotes make blanks and the empty text visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(StrToIntDef(c.text, Default), c.expected);
    }
}

TEST(IntToStr, WritesPlainDecimalText)
{
    // INT_MIN has no positive counterpart in an int, so a conversion that negates first and then
    // writes digits would overflow on this value.
    EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(INT_MAX), "2147483647");
}

TEST(IntToStr, RoundTripsThroughStrToIntDef)
{
    // The default, 12345, is not among the values, so text that fails to parse back cannot pass
    // unnoticed.
    for (const int value : {INT_MIN, -1, 0, 1, 99, INT_MAX})
        EXPECT_EQ(StrToIntDef(IntToStr(value), 12345), value);
}

} // namespace
