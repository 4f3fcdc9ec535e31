// What every benchmark program shares: the clock it measures with, the process's resident
// memory, and the one output format the runner reads, a line "figure value" per figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Resident memory of this process in bytes.
inline double residentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) * 1024;
    }
    return 0;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

inline void report(const char* figure, double value)
{
    std::printf("%s %.9g\n", figure, value);
    std::fflush(stdout);
}

// The size argument every benchmark program takes, or `fallback`.
inline long sizeArgument(int argc, char** argv, int index, long fallback)
{
    return argc > index ? std::atol(argv[index]) : fallback;
}

} // namespace bench
