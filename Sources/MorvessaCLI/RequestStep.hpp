// The shared step through which the commands ask the agent: it sends one
// request and ends the process, with a message and exit status of its own,
// when the agent can't be reached or refuses.
#pragma once

#include <string>
#include <string_view>

#include "CLIProtocol/AgentMessages.hpp"
#include "MorvessaCLI/TerminalText.hpp"

namespace morvessa {

// When the connection to the agent fails.
inline constexpr std::string_view agentUnavailableMessage =
    "Morvessa's command-line access is off. Turn on Settings > Developer > Allow command-line access in "
    "Morvessa.";
// When the agent doesn't answer in time.
inline constexpr std::string_view agentNotRespondingMessage =
    "Morvessa's agent doesn't answer. Check that Morvessa is allowed in System Settings > General > "
    "Login Items, or turn command-line access off and on again.";
inline constexpr int agentUnreachableStatus = 6;

// What the user is told about a refusal, and the exit status it ends with.
struct RefusalWording {
    std::string message;
    int status;
};

// The agent's texts are inserted as received, their control characters
// written as `controls` says.
RefusalWording wording(const AgentError& refusal, ControlCharacters controls);

// Sends the request with AgentClient::send and returns every answer except a
// refusal. A refusal, `unavailable` and `notResponding` end the process
// through `fail`; any other error (among them `invalidResponse`) is passed on.
AgentResponse request(const AgentRequest& request);

}  // namespace morvessa
