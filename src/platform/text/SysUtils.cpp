#include "SysUtils.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include "Utf8.h"

namespace {

struct CivilDateTime {
    int year, month, day, hour, minute, second;
};

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Days since 1970-01-01 to a proleptic Gregorian date.
CivilDateTime toCivil(TDateTime dateTime)
{
    const std::int64_t seconds = floorDiv(dateTime.milliseconds, 1000);
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t secondOfDay = seconds - days * 86400;

    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    return {static_cast<int>(year),
            static_cast<int>(month),
            static_cast<int>(day),
            static_cast<int>(secondOfDay / 3600),
            static_cast<int>(secondOfDay / 60 % 60),
            static_cast<int>(secondOfDay % 60)};
}

void appendNumber(AnsiString& out, int value, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    out += buffer;
}

bool tokenAt(const AnsiString& format, std::size_t pos, const char* token)
{
    for (std::size_t i = 0; token[i] != '\0'; ++i) {
        if (pos + i >= format.size() ||
            std::toupper(static_cast<unsigned char>(format[pos + i])) != token[i])
            return false;
    }
    return true;
}

// Whether a character can separate hour and minute: not a blank and not a letter or digit of
// any script (a format such as "%H時%M分" names units, not a separator), nor a directive.
bool isSeparator(char32_t codePoint)
{
    static const locale_t unicode =
        newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (codePoint == '%')
        return false;
    if (unicode == static_cast<locale_t>(nullptr)) // classes of ASCII alone
        return codePoint < 0x80 && std::ispunct(static_cast<int>(codePoint)) != 0;
    const auto c = static_cast<wint_t>(codePoint);
    return iswspace_l(c, unicode) == 0 && iswalnum_l(c, unicode) == 0 &&
           iswcntrl_l(c, unicode) == 0;
}

} // namespace

TFormatSettings FormatSettings{localeTimeSeparator()};

AnsiString timeSeparatorOf(const char* timeFormat)
{
    const AnsiString format = timeFormat == nullptr ? "" : timeFormat;
    for (const char* hour : {"%H", "%I", "%k", "%l"}) {
        const std::size_t found = format.find(hour);
        if (found == AnsiString::npos || found + 2 >= format.size())
            continue;
        char32_t codePoint = 0;
        const std::size_t length = utf8SequenceAt(format, found + 2, codePoint);
        if (length != 0 && isSeparator(codePoint))
            return format.substr(found + 2, length);
    }
    return ":";
}

AnsiString localeTimeSeparator()
{
    const locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return ":";
    AnsiString separator = timeSeparatorOf(nl_langinfo_l(T_FMT, locale));
    freelocale(locale);
    return separator;
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime dateTime)
{
    const CivilDateTime civil = toCivil(dateTime);
    AnsiString out;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos];
        if (tokenAt(format, pos, "YYYY")) {
            appendNumber(out, civil.year, 4);
            pos += 4;
        } else if (tokenAt(format, pos, "MM")) {
            appendNumber(out, civil.month, 2);
            pos += 2;
        } else if (tokenAt(format, pos, "DD")) {
            appendNumber(out, civil.day, 2);
            pos += 2;
        } else if (tokenAt(format, pos, "HH")) {
            appendNumber(out, civil.hour, 2);
            pos += 2;
        } else if (tokenAt(format, pos, "NN")) {
            appendNumber(out, civil.minute, 2);
            pos += 2;
        } else if (tokenAt(format, pos, "SS")) {
            appendNumber(out, civil.second, 2);
            pos += 2;
        } else if (c == ':') {
            out += FormatSettings.TimeSeparator;
            ++pos;
        } else if (c == '"' || c == '\'') {
            const std::size_t close = format.find(c, pos + 1);
            const std::size_t end = close == AnsiString::npos ? format.size() : close;
            out += format.substr(pos + 1, end - pos - 1);
            pos = close == AnsiString::npos ? end : close + 1;
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

int StrToIntDef(const AnsiString& text, int defaultValue)
{
    const char* first = text.data();
    const char* const last = first + text.size();
    while (first != last && *first == ' ')
        ++first;
    const bool negative = first != last && *first == '-';
    if (first != last && (*first == '-' || *first == '+'))
        ++first;
    int base = 10;
    if (first != last && *first == '$') {
        base = 16;
        ++first;
    } else if (last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    // from_chars would take a second sign; only digits may follow.
    if (first == last || !std::isxdigit(static_cast<unsigned char>(*first)))
        return defaultValue;
    std::uint32_t magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude, base);
    if (error != std::errc() || end != last)
        return defaultValue;
    if (base == 16) // a 32-bit pattern: $FFFFFFFF is -1
        return static_cast<int>(negative ? 0u - magnitude : magnitude);
    const std::uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    if (magnitude > limit)
        return defaultValue;
    return static_cast<int>(negative ? 0u - magnitude : magnitude);
}

AnsiString IntToStr(int value)
{
    return std::to_string(value);
}
