// The width that help texts are wrapped to.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace argparse {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The process environment.
std::optional<std::string> processEnvironment(const std::string& name);

// COLUMNS when it is a whole number; else, when COLUMNS or LINES is unset,
// the terminal's column count of standard output if not zero; else 80.
long long screenWidth(const EnvironmentLookup& environment, int terminalFd = 1);

// A whole number as the environment gives it ("+5", "-3"), or nothing.
std::optional<long long> wholeNumber(const std::string& text);

}  // namespace argparse
