// Reads a command line against a command tree and decides what to do with
// it: show help, the version or the tool-info dump, print a completion
// script, answer a completion call-back, report an error, or run a command.
// Nothing is printed or run here.
#pragma once

#include <string>
#include <vector>

#include "ArgumentParser/ErrorMessages.hpp"
#include "ArgumentParser/ParsedValues.hpp"
#include "ArgumentParser/ScreenWidth.hpp"
#include "ArgumentParser/Usage.hpp"

namespace argparse {

struct ParseOutcome {
    enum class Kind { help, version, dump, completionScript, completionCallback, error, run };
    Kind kind = Kind::help;
    CommandPath path;     // the command concerned (help, error, run)
    ParsedValues values;  // run
    ParseError error;     // error
    std::string text;     // version: the text; completionScript: the shell
};

// `words` are the command line without the program path; `environment`
// answers SHELL for a completion script without a shell name. Validation
// steps run here; a ValidationError becomes an error outcome.
ParseOutcome readCommandLine(const CommandDeclaration& root, const std::vector<std::string>& words,
                             const EnvironmentLookup& environment);

}  // namespace argparse
