// The command `ssh-agent`: print the setting that points ssh at the agent's
// SSH-key socket.
#include <unistd.h>

#include "ArgumentParser/ParsedValues.hpp"
#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"
#include "MorvessaCLI/ExitStatus.hpp"
#include "MorvessaCLI/Fail.hpp"
#include "MorvessaCLI/RequestStep.hpp"
#include "MorvessaCLI/SSHAgentSetting.hpp"
#include "MorvessaCLI/StandardOutput.hpp"
#include "MorvessaCLI/TerminalText.hpp"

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

void runSSHAgent(const argparse::ParsedValues& values) {
    const AgentResponse response = request(AgentRequest::status());
    const auto* status = response.getIf<AgentResponse::Status>();
    if (status == nullptr) throw AgentClientError::invalidResponse();
    const std::optional<std::string>& socketPath = status->status.sshAuthSock;
    if (!socketPath)
        fail("Morvessa's ssh-agent isn't running. Turn command-line access off and on again.", exitStatus::failure);
    // A path that ssh would read otherwise must not reach ~/.ssh/config: a
    // quotation mark or line feed in it would end the setting and start others.
    if (values.flag("config"))
        if (const auto refusal = sshConfigRefusal(*socketPath))
            fail("The ssh-agent socket path can't be written in ~/.ssh/config: " + *refusal + ".",
                 exitStatus::failure);
    // On a terminal a person reads the setting: the agent's path must not
    // drive the terminal. The escaped form is shown as it is, not quoted as
    // if its backslashes were the path's.
    print(shown(sshAgentSetting(*socketPath, values.flag("config")), controlCharactersFor(STDOUT_FILENO)));
    // A setting that never reached the shell's eval must not pass for success.
    finishOutput();
}

}  // namespace
}  // namespace morvessa
