// The messages for command lines that do not parse, and the layout in which
// they are reported on standard error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ArgumentParser/Usage.hpp"

namespace argparse {

// A command line that cannot be read, or a command's validation error: the
// message, and the argument it concerns (for the "Help:  " line), if any.
struct ParseError {
    std::string message;
    const ArgumentDeclaration* argument = nullptr;
};

namespace messages {

std::string unknownOption(const std::string& synopsis, const std::optional<std::string>& nearMatch);
std::string invalidOption(const std::string& word);
std::string missingValue(const ArgumentDeclaration& argument);
std::string missingValueInGroup(const std::string& unknownSynopsis, const ArgumentDeclaration& argument);
std::string noValueExpected(const std::string& synopsis, const std::string& value);
std::string unexpectedArguments(const std::vector<std::string>& values);
std::string missingArgument(const ArgumentDeclaration& argument);
std::string invalidValue(const ArgumentDeclaration& argument, const std::string& value);
std::string missingSubcommand();
std::string unsupportedShell(const std::string& name);
std::string noShellDetected();
std::string internalError();

}  // namespace messages

// "Error: <message>\n", the "Help:  " line, "Usage: ..." and the "See" line,
// without the final line feed.
std::string errorReport(const ParseError& error, const CommandPath& path);

}  // namespace argparse
