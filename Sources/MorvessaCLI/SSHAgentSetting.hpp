// The text that `ssh-agent` prints to point ssh at the agent's key socket.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvessa {

// Why `socketPath` can't be written as an IdentityAgent path in ssh's client
// configuration so that ssh reads back that very path, as the end of a
// sentence ("it holds a quotation mark"); nothing when it can. ssh_config
// quotes an argument in double quotation marks with no way to write one
// inside, takes one setting per line, reads "\\", "\'" and "\"" inside quotes
// as escapes, and gives IdentityAgent a leading "~", "${NAME}", a leading "$"
// and the words "none" and "SSH_AUTH_SOCK" meanings of their own, none of
// which can be escaped.
std::optional<std::string> sshConfigRefusal(std::string_view socketPath);

// Without `config`: "export SSH_AUTH_SOCK='<path>'\n" for the eval of a POSIX
// shell, zsh or fish. Inside apostrophes fish still reads "\\" and "\'" as
// escapes, where the others take every character literally; so the two
// characters that need it are written outside the apostrophes, where all of
// them read a backslash escape alike: each apostrophe as '\'' and each
// backslash as '\\'. Nothing else is escaped.
// With `config`: a "Host *" block for ~/.ssh/config naming the path, each "%"
// written as ssh's "%%" so that it is not read as a token; only for a path
// that sshConfigRefusal lets through.
std::string sshAgentSetting(std::string_view socketPath, bool config);

}  // namespace morvessa
