// The agent's answer to each request, from the vault and the agent's state.
#pragma once

#include <mutex>

#include "CLIProtocol/AgentMessages.hpp"
#include "VaultFile.hpp"

namespace agent {

// The vault and what changes while the agent runs (the authorization, which
// `lock` ends). Shared by the connections' threads.
class VaultState {
public:
    explicit VaultState(Vault vault) : vault_(std::move(vault)) {}

    morvessa::AgentResponse answer(const morvessa::AgentRequest& request);

private:
    std::mutex mutex_;
    Vault vault_;
};

}  // namespace agent
