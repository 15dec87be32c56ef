// One client connection: read the call, answer it (or misbehave as told),
// close.
#pragma once

#include "AgentLog.hpp"
#include "Answers.hpp"
#include "Misbehaviour.hpp"

namespace agent {

struct AgentContext {
    VaultState& vault;
    MisbehaviourTable& misbehaviours;
    AgentLog& log;
};

// Serves the call on `fd` and closes it. `number` counts connections from 1.
void converse(int fd, int number, AgentContext& context);

}  // namespace agent
