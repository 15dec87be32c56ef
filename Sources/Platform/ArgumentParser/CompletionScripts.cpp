/*
 * Picks the completion script generator by the shell's exact, case-sensitive name; any other name
 * throws std::invalid_argument that carries that name.
 */
#include "ArgumentParser/CompletionScripts.hpp"

#include <stdexcept>

#include "ArgumentParser/Completion.hpp"

namespace argparse {

std::string completionScript(const std::string& shell, const CommandDeclaration& root) {
    if (shell == "bash") return bashCompletionScript(root);
    if (shell == "fish") return fishCompletionScript(root);
    if (shell == "zsh") return zshCompletionScript(root);
    throw std::invalid_argument("no completion script for " + shell);
}

}  // namespace argparse
