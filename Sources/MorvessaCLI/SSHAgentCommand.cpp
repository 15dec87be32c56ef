// The command `ssh-agent`: print the setting that points ssh at the agent's
// SSH-key socket.
#include <stdexcept>

#include "ArgumentParser/ParsedValues.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"

namespace morvessa {
namespace {

void runSSHAgent(const argparse::ParsedValues& values);

}  // namespace

argparse::CommandDeclaration sshAgentCommand() {
    argparse::CommandDeclaration c;
    c.name = "ssh-agent";
    c.abstract = "Print the setting that lets ssh use the vault's SSH keys.";
    c.discussion =
        "For this shell:  eval \"$(morvessa ssh-agent)\"\n"
        "For every shell, add that line to ~/.zshrc or ~/.bashrc, or put the --config output in ~/.ssh/config.";
    c.arguments = {argparse::flag("config", "Print an IdentityAgent line for ~/.ssh/config instead.")};
    c.run = runSSHAgent;
    return c;
}

// ---- The command's work --------------------------------------------------
namespace {

void runSSHAgent(const argparse::ParsedValues&) { throw std::runtime_error("not built yet"); }

}  // namespace
}  // namespace morvessa
