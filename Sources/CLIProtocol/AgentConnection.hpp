// The identity of the agent's service, shared by the tool and the agent, and
// the one operation that the agent exports on it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace morvessa {

namespace AgentService {

// The service on which the agent listens.
inline constexpr std::string_view machServiceName = "group.quendal.talbrin.tolvermark.cli";
// The code-signing team of the tool and the agent.
inline constexpr std::string_view teamID = "Q2ZK7RMV3X";
// The tool's signing identifier, also its bundle identifier.
inline constexpr std::string_view cliIdentifier = "quendal.talbrin.morvessa.cli";
// The requirement that the agent applies to its clients, naming this tool.
// Built on first use, once, safely under concurrent first reads.
const std::string& clientRequirement();
// The name of the notification that the vault has been locked.
inline constexpr std::string_view lockedNotification = "group.quendal.talbrin.tolvermark.locked";

}  // namespace AgentService

// The agent's remote interface: request bytes (one JSON-encoded AgentRequest)
// in, response bytes (one JSON-encoded AgentResponse) to `reply`, which the
// agent calls once per call.
class AgentXPCProtocol {
 public:
  using Reply = std::function<void(std::string responseBytes)>;

  virtual ~AgentXPCProtocol() = default;
  virtual void send(std::string requestBytes, Reply reply) = 0;
};

}  // namespace morvessa
