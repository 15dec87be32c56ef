// The shared step through which the commands ask the agent: it sends one
// request and ends the process, with a message and exit status of its own,
// when the agent can't be reached or refuses.
#pragma once

#include <string>
#include <string_view>

#include "CLIProtocol/AgentMessages.hpp"

namespace morvessa {

// When the connection to the agent fails.
inline constexpr std::string_view agentUnavailableMessage =
    "Morvessa's command-line access is off. Turn on Settings > Developer > Allow command-line access in "
    "Morvessa.";
// When the agent doesn't answer in time.
inline constexpr std::string_view agentNotRespondingMessage =
    "Morvessa's agent doesn't answer. Check that Morvessa is allowed in System Settings > General > "
    "Login Items, or turn command-line access off and on again.";

// Sends the request with AgentClient::send and returns every answer except a
// refusal. A refusal ends the process through `fail` with its row of
// Refusals.hpp; `unavailable` and `notResponding` end it with the messages
// above and status exitStatus::agentUnreachable; any other error (among them
// `invalidResponse`) is passed on.
AgentResponse request(const AgentRequest& request);

// The same, with `encoded` the request's text as encode wrote it: sent as it
// is (AgentClient::send).
AgentResponse request(const AgentRequest& request, std::string encoded);

}  // namespace morvessa
