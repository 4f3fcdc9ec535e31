// Reads the text of a scenario: a regular file, or standard input. Reading never blocks on
// opening (a FIFO without a writer) and stops at a size no scripted run comes near, so a
// device or an endless stream is refused instead of filling memory.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

class ScenarioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr std::size_t MaxScenarioBytes = std::size_t{16} << 20;

// Throws ScenarioFileError with the reason when the text cannot be had.
std::string readScenarioFile(const std::string& path);
std::string readStandardInput();
