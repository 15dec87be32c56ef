// Reading an agent's reply straight from its bytes into the answer, without
// a JSON tree: the fast path of decodeResponse. It reads the replies that
// the agent writes, in any member order, with extra members and escapes,
// and gives exactly the answer that the tree decoder gives for them. Any
// text that it does not read — an error of any kind, a duplicate key, a
// number out of range, or zero where the number is read — gives nothing, and the caller leaves
// it to the tree decoder, which then gives the answer or the exact error.
#pragma once

#include <optional>
#include <string_view>

#include "CLIProtocol/AgentMessages.hpp"

namespace morvessa {

std::optional<AgentResponse> decodeResponseDirectly(std::string_view bytes);

}  // namespace morvessa
