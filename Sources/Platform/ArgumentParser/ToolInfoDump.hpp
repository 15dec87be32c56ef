// The machine-readable description of the whole command tree that
// "--experimental-dump-help" prints.
#pragma once

#include <string>

#include "ArgumentParser/CommandDeclaration.hpp"

namespace argparse {

// Pretty-printed JSON with sorted keys and escaped slashes, without a final
// line feed.
std::string toolInfoDump(const CommandDeclaration& root);

}  // namespace argparse
