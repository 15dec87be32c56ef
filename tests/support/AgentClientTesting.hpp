// Lets tests make one sending with a time-out of their choosing.
#pragma once

#include "MorvessaCLI/AgentClient.hpp"

namespace morvessa {

struct AgentClientTesting {
    static AgentResponse sendOnce(const AgentRequest& request, std::optional<std::chrono::nanoseconds> timeout) {
        return AgentClient::send(request, timeout);
    }
};

}  // namespace morvessa
