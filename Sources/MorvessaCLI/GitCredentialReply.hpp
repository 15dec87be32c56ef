// What `git-credential get` makes of the agent's answer: the answer for git on
// standard output, one warning for the user, or nothing at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CLIProtocol/AgentMessages.hpp"
#include "MorvessaCLI/Parsing/GitCredentialInput.hpp"
#include "MorvessaCLI/TerminalText.hpp"

namespace morvessa {

struct GitCredentialReply {
    std::optional<std::string> output;   // bytes for standard output, ending in a line feed
    std::optional<std::string> warning;  // without the "morvessa: " prefix
    bool operator==(const GitCredentialReply&) const = default;
};

// The warning when the agent cannot be reached, does not answer the probe, or
// sends a reply that does not decode.
inline constexpr std::string_view gitCredentialUnreachable =
    "Morvessa's command-line access is off or its agent doesn't answer.";

// The reply to `response`, the agent's answer to the credential request for
// `url`, which was built from `description`. The names and user names from
// the agent and the URL from git are put into a warning with their control
// characters as `controls` says; the answer for git is never changed.
GitCredentialReply gitCredentialReply(const AgentResponse& response,
                                      const GitCredentialInput::Description& description,
                                      std::string_view url, ControlCharacters controls);

}  // namespace morvessa
