// The command `git-credential`: a git credential helper answering with
// logins from the vault.
#include <stdexcept>

#include "ArgumentParser/ParsedValues.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"

namespace morvessa {
namespace {

void runGitCredential(const argparse::ParsedValues& values);

}  // namespace

argparse::CommandDeclaration gitCredentialCommand() {
    argparse::CommandDeclaration c;
    c.name = "git-credential";
    c.abstract = "A git credential helper that answers with logins from the vault.";
    c.discussion =
        "Set it up with:\n"
        "  git config --global credential.helper '!morvessa git-credential'\n"
        "A login is used when one of its websites matches the repository's URL, as AutoFill matches websites. "
        "Morvessa doesn't store or erase logins for git.";
    // The operation word is read exactly: "Get" or "GET" is refused by the parser.
    const std::vector<std::string> operations = {"get", "store", "erase"};
    c.arguments = {
        argparse::positional("operation", "What git asks for: get, store or erase.")
            .allowing({{"get", ""}, {"store", ""}, {"erase", ""}})
            .completing(argparse::CompletionKind::words(operations)),
    };
    c.run = runGitCredential;
    return c;
}

// ---- The command's work --------------------------------------------------
namespace {

void runGitCredential(const argparse::ParsedValues&) { throw std::runtime_error("not built yet"); }

}  // namespace
}  // namespace morvessa
