/*
 * Declares the root `morvessa` command and starts the argument parser with it. configuration()
 * builds the declaration in a function-local static whose lambda runs once, on the first call.
 * Under C++ rules that first run is thread-safe, and every later call returns the same object.
 * run() hands that object with argc and argv to runCommandLine. version() only forwards
 * versionText(), and the root's version field is filled from it.
 */
#include "MorvessaCLI/Morvessa.hpp"

#include "ArgumentParser/Entry.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"
#include "MorvessaCLI/VersionText.hpp"

namespace morvessa {

std::string Morvessa::version() { return versionText(); }

const argparse::CommandDeclaration& Morvessa::configuration() {
    static const argparse::CommandDeclaration root = [] {
        argparse::CommandDeclaration c;
        c.name = "morvessa";
        c.abstract = "Read credentials from your Morvessa vault.";
        c.discussion =
            "Turn on Settings > Developer > Allow command-line access in Morvessa first. The first command asks "
            "for Touch ID; for 10 minutes after that, or until the vault locks, commands don't ask again.\n\n"
            "Shell completion: morvessa --generate-completion-script zsh (or bash) prints a script that "
            "completes commands, fields and item names. Save it where your shell loads completions, e.g. for "
            "zsh:\n\n"
            "  morvessa --generate-completion-script zsh > ~/.zsh/completions/_morvessa";
        // When this text is empty, the root gets no --version option.
        c.version = version();
        // Each built only when the command line or a help text needs it.
        c.subcommands = argparse::Subcommands::declared({
            {"read", readCommand},
            {"get", getCommand},
            {"list", listCommand},
            {"item", itemCommand},
            {"run", runCommand},
            {"git-credential", gitCredentialCommand},
            {"ssh-agent", sshAgentCommand},
            {"status", statusCommand},
            {"lock", lockCommand},
        });
        // No run of its own: a bare `morvessa` shows this command's help.
        return c;
    }();
    return root;
}

// run is [[noreturn]], so runCommandLine must end the process itself; code placed after this call
// would never run.
void Morvessa::run(int argc, char** argv) { argparse::runCommandLine(configuration(), argc, argv); }

}  // namespace morvessa
