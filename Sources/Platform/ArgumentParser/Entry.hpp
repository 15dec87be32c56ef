// The parser's entry: read the command line, answer it on the right stream,
// run the selected command and end with the right exit status.
//
//   help, version, completion output, dump   standard output, status 0
//     ... that could not be written          "Error: Can't write to standard
//                                            output: <reason>", status 1
//   parse or validation error                standard error, status 64
//   ExitCode thrown by a command             nothing printed, its status
//   ValidationError thrown by a run          standard error with the root's
//                                            usage, status 64
//   memory ran out (std::bad_alloc)          "Error: Out of memory.", status 1
//   DescribedError or std::system_error      "Error: <what()>", status 1
//   any other error thrown by a run          "Error: An unexpected internal
//                                            error occurred.", status 1
//
// On a terminal, control characters in what goes to standard error (a word
// of the command line quoted by a report) are written in their visible
// escaped form (Unicode/VisibleControls.hpp).
#pragma once

#include <string>
#include <vector>

#include "ArgumentParser/CommandDeclaration.hpp"
#include "ArgumentParser/ScreenWidth.hpp"

namespace argparse {

// Answers `words` (the command line without the program path, as bytes in
// any encoding) and returns
// the exit status; output is written to the process's standard output and
// standard error.
int execute(const CommandDeclaration& root, const std::vector<std::string>& words,
            const EnvironmentLookup& environment = processEnvironment);

// Answers the process's command line and ends the process, flushing
// buffered standard output first.
[[noreturn]] void runCommandLine(const CommandDeclaration& root, int argc, char** argv);

}  // namespace argparse
