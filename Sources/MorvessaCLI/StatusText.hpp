// The text output of `status`: the logged-in account and whether commands may
// read without Touch ID. The SSH-agent socket is not shown.
#pragma once

#include <functional>
#include <string>

#include "CLIProtocol/AgentMessages.hpp"
#include "MorvessaCLI/TerminalText.hpp"

namespace morvessa {

// Two lines, each ending in a line feed. `timeOfDay` writes the end of the
// authorization; the end is shown as received, even when it has passed. The
// account's control characters are written as `controls` says.
std::string statusText(const AgentStatus& status,
                       const std::function<std::string(Date)>& timeOfDay,
                       ControlCharacters controls);

}  // namespace morvessa
