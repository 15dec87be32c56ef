/*
 * Builds the user-facing texts for command lines that fail to parse. errorReport then frames one
 * of them with the argument's help line, the usage of the command path wrapped under its label,
 * and a pointer to --help. Values are put in single quotes as given, without any escaping.
 */
#include "ArgumentParser/ErrorMessages.hpp"

#include "ArgumentParser/TextWrapping.hpp"

namespace argparse {
namespace messages {
namespace {

std::string quotedList(const std::vector<std::string>& values) {
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) s += ", ";
        s += "'" + values[i] + "'";
    }
    return s;
}

std::string allowedValuesTail(const ArgumentDeclaration& argument) {
    const auto& values = argument.allowedValues;
    auto quoted = [&](std::size_t i) { return "'" + values[i].value + "'"; };
    // The wording depends on the count: none adds nothing, one or two are named directly, three to
    // five are joined by commas and a final "or", and more switch to a list with one value per
    // line. For example, values a, b, c give ". Please provide one of 'a', 'b' or 'c'.".
    switch (values.size()) {
        case 0: return "";
        case 1: return ". Please provide one of " + quoted(0) + ".";
        case 2: return ". Please provide one of " + quoted(0) + " and " + quoted(1) + ".";
        default: break;
    }
    if (values.size() <= 5) {
        std::string s = ". Please provide one of ";
        for (std::size_t i = 0; i + 1 < values.size(); ++i) s += (i > 0 ? ", " : "") + quoted(i);
        return s + " or " + quoted(values.size() - 1) + ".";
    }
    std::string s = ". Please provide one of the following:";
    for (const AllowedValue& v : values) s += "\n  - " + v.value;
    return s;
}

}  // namespace

std::string unknownOption(const std::string& synopsis, const std::optional<std::string>& nearMatch) {
    std::string s = "Unknown option '" + synopsis + "'";
    if (nearMatch) s += ". Did you mean '" + *nearMatch + "'?";
    return s;
}

std::string invalidOption(const std::string& word) { return "Invalid option: " + word; }

std::string missingValue(const ArgumentDeclaration& argument) {
    return "Missing value for '" + plainSynopsis(argument) + "'";
}

// Reports two readings of the same word: an unknown option, or a missing value for the argument
// within it.
std::string missingValueInGroup(const std::string& unknownSynopsis, const ArgumentDeclaration& argument) {
    return unknownOption(unknownSynopsis, std::nullopt) + "\n   or: " + missingValue(argument) + " in '" +
           unknownSynopsis + "'";
}

std::string noValueExpected(const std::string& synopsis, const std::string& value) {
    return "The option '" + synopsis + "' does not take any value, but '" + value + "' was specified.";
}

// A single value gets its own sentence; any other count, zero included, gets the counted list,
// e.g. "2 unexpected arguments: 'a', 'b'".
std::string unexpectedArguments(const std::vector<std::string>& values) {
    if (values.size() == 1) return "Unexpected argument '" + values[0] + "'";
    return std::to_string(values.size()) + " unexpected arguments: " + quotedList(values);
}

std::string missingArgument(const ArgumentDeclaration& argument) {
    // Uses synopsis, where the value messages use plainSynopsis.
    return "Missing expected argument '" + synopsis(argument) + "'";
}

std::string invalidValue(const ArgumentDeclaration& argument, const std::string& value) {
    return "The value '" + value + "' is invalid for '" + plainSynopsis(argument) + "'" + allowedValuesTail(argument);
}

std::string missingSubcommand() { return "Missing required subcommand."; }

std::string unsupportedShell(const std::string& name) {
    return "Can't generate completion scripts for '" + name +
           "'.\nPlease use --generate-completion-script=<shell> with one of:\n    zsh bash fish";
}

std::string noShellDetected() {
    return "Can't autodetect a supported shell.\nPlease use --generate-completion-script=<shell> with one of:\n    "
           "zsh bash fish";
}

std::string internalError() { return "Internal error. Invalid state while parsing command-line arguments."; }

}  // namespace messages

std::string errorReport(const ParseError& error, const CommandPath& path) {
    std::string s = "Error: " + error.message + "\n";
    // The Help line appears only when the error names an argument that has help text.
    if (error.argument && !error.argument->help.empty())
        s += "Help:  " + plainSynopsis(*error.argument) + "  " + error.argument->help + "\n";
    // The usage hangs under the 7-character "Usage: " prefix, so its wrapped lines line up after
    // it.
    s += "Usage: " + hangingIndent(usage(path), 7) + "\n";
    s += "  See '" + pathNames(path) + " --help' for more information.";
    return s;
}

}  // namespace argparse
