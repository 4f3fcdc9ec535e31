// Reads a scenario from its text. One statement a line; `#` starts a comment. Every word is
// known or the line is an error: ScenarioError names the line and what was expected there.
// The format is described in docs/scenarios.md.
#pragma once

#include <stdexcept>
#include <string>

#include "Scenario.h"

class ScenarioError : public std::runtime_error {
public:
    ScenarioError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line; // 1-based
};

Scenario parseScenario(const std::string& text);
