#include "CLIProtocol/AgentConnection.hpp"

namespace morvessa::AgentService {

const std::string& clientRequirement() {
  // A function-local static is initialized exactly once, and concurrent
  // first callers wait for that one initialization.
  static const std::string requirement = [] {
    std::string text = "anchor apple generic and certificate leaf[subject.OU] = \"";
    text += teamID;
    text += "\" and identifier \"";
    text += cliIdentifier;
    text += "\"";
    return text;
  }();
  return requirement;
}

}  // namespace morvessa::AgentService
