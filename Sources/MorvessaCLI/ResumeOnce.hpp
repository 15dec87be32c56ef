// The single-resume guard of one sending to the agent. The reply block, the
// connection's error handler and the time-out all hold it; whichever calls it
// first resumes the waiting sender, and every later call finds it empty.
#pragma once

#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "MorvessaCLI/AgentClient.hpp"

namespace morvessa {

// What a sending is resumed with: the reply bytes or the transport's error.
// A plain value, so that no exception object is shared between threads; the
// sender throws the error itself.
using SendingOutcome = std::variant<std::string, AgentClientError>;

// The suspended sending: resumed once, with the reply bytes or with an error.
using WaitingContinuation = std::promise<SendingOutcome>;

class ResumeOnce {
public:
    explicit ResumeOnce(WaitingContinuation continuation) : continuation_(std::move(continuation)) {}

    void resumeReturning(std::string bytes) {
        if (auto continuation = take()) continuation->set_value(std::move(bytes));
    }

    void resumeThrowing(AgentClientError error) {
        if (auto continuation = take()) continuation->set_value(error);
    }

private:
    // Taken out under the lock, resumed outside it.
    std::optional<WaitingContinuation> take() {
        std::lock_guard guard(lock_);
        std::optional<WaitingContinuation> taken;
        taken.swap(continuation_);
        return taken;
    }

    std::mutex lock_;
    std::optional<WaitingContinuation> continuation_;
};

}  // namespace morvessa
