// The text that `ssh-agent` prints to point ssh at the agent's key socket.
#pragma once

#include <string>
#include <string_view>

namespace morvessa {

// Without `config`: "export SSH_AUTH_SOCK='<path>'\n" for a POSIX shell's eval,
// each apostrophe in the path written as '\'' and nothing else escaped.
// With `config`: a "Host *" block for ~/.ssh/config naming the path as given.
std::string sshAgentSetting(std::string_view socketPath, bool config);

}  // namespace morvessa
