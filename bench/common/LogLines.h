// The lines the append and save benchmarks add: what the program writes, a stamp and one
// of its messages, cycling, so every side adds the same bytes. Each side adds a copy of its
// own per line, as a program that formats its lines does; for Qt's implicitly shared
// strings that copy is made by fresh().
#pragma once

#include <cstdio>
#include <string>

#ifdef QT_CORE_LIB
#include <QString>
#endif

namespace bench {

// How many distinct lines a side prepares and adds in turn.
constexpr long LogLineCycle = 1000;

inline std::string logLine(long index)
{
    static const char* const messages[] = {
        "Timer1 Entered",
        "Timer1 try to use Function1...",
        "Timer1 start using Function1...",
        "Timer1 finished Function1...",
        "Timer2 try to use Function2... while Timer1 still waits in its loop",
    };
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02ld:%02ld:%02ld ", 9 + index / 3600 % 12, index / 60 % 60,
                  index % 60);
    return stamp + std::string(messages[index % 5]);
}

#ifdef QT_CORE_LIB
// A copy that shares nothing with `text`.
inline QString fresh(const QString& text)
{
    return QString(text.unicode(), text.size());
}
#endif

} // namespace bench
