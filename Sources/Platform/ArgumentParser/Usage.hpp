// Synopses of arguments and the usage line of a command path.
#pragma once

#include <string>
#include <vector>

#include "ArgumentParser/CommandDeclaration.hpp"

namespace argparse {

using CommandPath = std::vector<const CommandDeclaration*>;

// "--kind <kind>", "--json", "<reference>": the preferred name and value name.
std::string plainSynopsis(const ArgumentDeclaration& argument);

// The plain synopsis with " ..." for a repeating argument, brackets for an
// optional one and "-- " before one that takes the words after "--".
std::string synopsis(const ArgumentDeclaration& argument);

// "morvessa list [--search <search>] [--kind <kind>] [--json]".
std::string usage(const CommandPath& path);

// The names of the commands on the path, joined by blanks.
std::string pathNames(const CommandPath& path);

}  // namespace argparse
