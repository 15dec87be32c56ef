// The single-resume guard of one sending to the agent. The reply block, the
// connection's error handler and the time-out all hold it; whichever calls it
// first resumes the waiting sender, and every later call finds it empty.
#pragma once

#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace morvessa {

// The suspended sending: resumed once, with the reply bytes or with an error.
using WaitingContinuation = std::promise<std::string>;

class ResumeOnce {
public:
    explicit ResumeOnce(WaitingContinuation continuation) : continuation_(std::move(continuation)) {}

    void resumeReturning(std::string bytes) {
        if (auto continuation = take()) continuation->set_value(std::move(bytes));
    }

    void resumeThrowing(std::exception_ptr error) {
        if (auto continuation = take()) continuation->set_exception(std::move(error));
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
