// The command tree as the completion scripts see it: every command path with
// the names, arguments and subcommands that a shell may offer there.
#pragma once

#include <string>
#include <vector>

#include "ArgumentParser/CommandDeclaration.hpp"

namespace argparse {

struct CompletionSubcommand {
    std::string name;
    std::string abstract;
};

struct CompletionNode {
    std::vector<std::string> path;                 // command names from the root
    // The shown ones, then --version and -h/--help; for the root then
    // --generate-completion-script, which is not shown: its value is
    // completed, its name is not offered.
    std::vector<ArgumentDeclaration> arguments;
    std::vector<CompletionSubcommand> subcommands;  // declared order; the root's ends with "help"
};

// Every command path, the root first, each command before its subcommands.
std::vector<CompletionNode> completionNodes(const CommandDeclaration& root);

// How the call-back names an argument of `arguments`: its preferred name with
// dashes ("--search"), else "positional@<n>" for the n-th positional argument,
// else "---".
std::string completionIdentifier(const std::vector<ArgumentDeclaration>& arguments,
                                 const ArgumentDeclaration& argument);

// The fixed words that complete an argument's value: its word list, else,
// when it declares no completion, its allowed values. Empty when none.
std::vector<std::string> completionWords(const ArgumentDeclaration& argument);

// True when the shell offers file names for the argument's value: it asks
// for them, or it is an option that declares no completion and lists no
// values (file names are the default for an option's value).
bool completesFileNames(const ArgumentDeclaration& argument);

// True when the shell must ask the tool for the argument's candidates.
bool completesByCallback(const ArgumentDeclaration& argument);

// The names of a command path joined by `separator`: "morvessa_get".
std::string joinedPath(const std::vector<std::string>& path, const std::string& separator);

// A script template with every "NAME" replaced by the root command's name.
std::string withRootName(std::string text, const std::string& name);

}  // namespace argparse
