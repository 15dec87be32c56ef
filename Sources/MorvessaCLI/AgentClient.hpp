// The one way from the command line to the vault app's agent: each request
// becomes one JSON message over its own connection, and its reply one answer.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "ArgumentParser/DescribedError.hpp"
#include "CLIProtocol/AgentMessages.hpp"

namespace morvessa {

// The transport's errors. The text of each is its case name, which is what
// the argument parser reports when one reaches it. Errors compare and hash
// by their case alone.
class AgentClientError : public argparse::DescribedError {
public:
    enum class Case {
        unavailable,      // the connection failed, or the proxy doesn't speak the agent's protocol
        notResponding,    // the time-out came first
        invalidResponse,  // the reply doesn't decode, or an answer of an unexpected kind
    };

    explicit AgentClientError(Case c) : case_(c) {}
    static AgentClientError unavailable() { return AgentClientError(Case::unavailable); }
    static AgentClientError notResponding() { return AgentClientError(Case::notResponding); }
    static AgentClientError invalidResponse() { return AgentClientError(Case::invalidResponse); }

    Case errorCase() const { return case_; }
    const char* what() const noexcept override;

    bool operator==(const AgentClientError& other) const { return case_ == other.case_; }

private:
    Case case_;
};

struct AgentClient {
    AgentClient() = delete;

    // Sends the request and returns the agent's answer, a refusal included.
    // Every request except status and completeItems is preceded by a status
    // probe with a 5-second time-out whose answer is dropped; an error of the
    // probe ends the call and the request is not sent. status and
    // completeItems wait 5 seconds for their answer; the others wait as long
    // as the agent takes. Throws AgentClientError, or the JSON writer's error
    // when the request does not encode.
    static AgentResponse send(const AgentRequest& request);

    // The same, with `encoded` the request's text as encode wrote it (made
    // beforehand by a caller that measured it): sent as it is, not written
    // again.
    static AgentResponse send(const AgentRequest& request, std::string encoded);

    // The code-signing requirement that the agent must meet; built once.
    static const std::string& agentRequirement();

    static constexpr std::chrono::seconds probeTimeout{5};

private:
    // What comes before the request itself: the process made undumpable, and
    // the status probe unless the request is status or completeItems. Returns
    // the request's own time-out.
    static std::optional<std::chrono::nanoseconds> probe(const AgentRequest& request);
    // One sending over one new connection, with an optional time-out.
    static AgentResponse send(const AgentRequest& request, std::optional<std::chrono::nanoseconds> timeout);
    // The same for a request already encoded.
    static AgentResponse sendEncoded(std::string bytes, std::optional<std::chrono::nanoseconds> timeout);

    friend struct AgentClientTesting;
};

}  // namespace morvessa

template <>
struct std::hash<morvessa::AgentClientError> {
    std::size_t operator()(const morvessa::AgentClientError& error) const noexcept {
        return std::hash<morvessa::AgentClientError::Case>{}(error.errorCase());
    }
};
