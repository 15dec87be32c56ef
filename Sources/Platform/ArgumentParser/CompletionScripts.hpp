// The completion script of each shell, generated from the command tree.
#pragma once

#include <string>

#include "ArgumentParser/CommandDeclaration.hpp"

namespace argparse {

std::string bashCompletionScript(const CommandDeclaration& root);
std::string zshCompletionScript(const CommandDeclaration& root);
std::string fishCompletionScript(const CommandDeclaration& root);

}  // namespace argparse
