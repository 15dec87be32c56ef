// The help screen of a command: overview, usage, arguments, options and
// subcommands, wrapped to the screen width.
#pragma once

#include <string>

#include "ArgumentParser/Usage.hpp"

namespace argparse {

// The abstract of the built-in `help` subcommand that the root lists last.
inline constexpr const char* helpSubcommandAbstract = "Show subcommand help information.";

// The version text that applies on this path: the last non-empty one.
std::string versionOnPath(const CommandPath& path);

// The flags every command answers to without declaring them: --version
// (when a command on the path has a version) and -h/--help.
std::vector<ArgumentDeclaration> builtInFlags(const CommandPath& path);

// The help screen of the last command on `path`, without the final line feed.
std::string helpScreen(const CommandPath& path, long long width);

}  // namespace argparse
