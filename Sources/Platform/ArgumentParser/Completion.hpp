// Shell completion: the scripts printed for "--generate-completion-script"
// and the answer to the call-back that those scripts make ("---completion").
// Both work from the command tree (CommandDeclaration::subcommands and each
// argument's CompletionKind).
#pragma once

#include <string>
#include <vector>

#include "ArgumentParser/CommandDeclaration.hpp"
#include "ArgumentParser/ScreenWidth.hpp"

namespace argparse {

// The shells that completion scripts are made for, in the order the parser names them.
inline const std::vector<std::string> supportedShells = {"zsh", "bash", "fish"};

// The completion script for "zsh", "bash" or "fish", without a final line feed.
std::string completionScript(const std::string& shell, const CommandDeclaration& root);

// The candidates for a completion call-back (`words` start with
// "---completion"), joined as they are printed, without a final line feed.
// A call-back that cannot be read throws ParseError; it is reported with the
// root's usage and status 64.
std::string completionCandidates(const CommandDeclaration& root, const std::vector<std::string>& words,
                                 const EnvironmentLookup& environment);

}  // namespace argparse
