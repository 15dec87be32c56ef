// The single-resume guard of one sending to the agent. The reply block, the
// connection's error handler and the time-out all hold it; whichever calls it
// first resumes the waiting sender, and every later call finds it empty.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "MorvessaCLI/AgentClient.hpp"

namespace morvessa {

// Why a sending failed: the transport's error, or memory that ran out on the
// connection's thread.
using SendingFailure = std::variant<AgentClientError, std::bad_alloc>;

// What a sending is resumed with: the reply bytes or why it failed. A plain
// value, so that no exception object is shared between threads; the sender
// throws the failure itself.
using SendingOutcome = std::variant<std::string, SendingFailure>;

// The suspended sending: the sender keeps one copy and waits on it, the guard
// another, with which it resumes the sender once. A mutex and a condition
// variable rather than a promise: a promise's hand-over costs each sending
// three futex calls on process-shared words where this costs one private one.
class WaitingContinuation {
public:
    WaitingContinuation() : state_(std::make_shared<State>()) {}

    void resume(SendingOutcome outcome) const {
        {
            std::lock_guard guard(state_->mutex);
            state_->outcome = std::move(outcome);
        }
        state_->resumed.notify_one();
    }

    // Whether the sending was resumed before the deadline.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) const {
        std::unique_lock lock(state_->mutex);
        return state_->resumed.wait_until(lock, deadline, [this] { return state_->outcome.has_value(); });
    }

    // Waits as long as it takes, then hands out the outcome.
    SendingOutcome take() const {
        std::unique_lock lock(state_->mutex);
        state_->resumed.wait(lock, [this] { return state_->outcome.has_value(); });
        return std::move(*state_->outcome);
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable resumed;
        std::optional<SendingOutcome> outcome;
    };
    std::shared_ptr<State> state_;
};

class ResumeOnce {
public:
    explicit ResumeOnce(WaitingContinuation continuation) : continuation_(std::move(continuation)) {}

    void resumeReturning(std::string bytes) {
        if (auto continuation = take()) continuation->resume(std::move(bytes));
    }

    void resumeThrowing(SendingFailure failure) {
        if (auto continuation = take()) continuation->resume(failure);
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
