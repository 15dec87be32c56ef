#include "MorvessaCLI/AgentClient.hpp"

#include <memory>
#include <new>
#include <variant>

#include "CLIProtocol/AgentConnection.hpp"
#include "CLIProtocol/MessageCoding.hpp"
#include "MorvessaCLI/AgentInterface.hpp"
#include "MorvessaCLI/ResumeOnce.hpp"
#include "MorvessaCLI/Undumpable.hpp"
#include "XPC/Connection.hpp"

namespace morvessa {

namespace {

// The signing identifier of the agent, the one piece of the requirement that
// is not shared with the agent's side of the contract.
constexpr std::string_view agentIdentifier = "quendal.talbrin.morvessa.agent";

}  // namespace

const char* AgentClientError::what() const noexcept {
    switch (case_) {
        case Case::unavailable: return "unavailable";
        case Case::notResponding: return "notResponding";
        case Case::invalidResponse: return "invalidResponse";
    }
    return "unavailable";
}

const std::string& AgentClient::agentRequirement() {
    static const std::string requirement = [] {
        std::string text = "anchor apple generic and identifier \"";
        text.append(agentIdentifier);
        text.append("\" and (certificate leaf[subject.OU] = \"");
        text.append(AgentService::teamID);
        text.append(
            "\" or certificate leaf[field.1.2.840.113635.100.6.1.9] or certificate "
            "leaf[field.1.2.840.113635.100.6.1.25.1])");
        return text;
    }();
    return requirement;
}

AgentResponse AgentClient::send(const AgentRequest& request) { return send(request, probe(request)); }

AgentResponse AgentClient::send(const AgentRequest& request, std::string encoded) {
    return sendEncoded(std::move(encoded), probe(request));
}

std::optional<std::chrono::nanoseconds> AgentClient::probe(const AgentRequest& request) {
    // From the first request on, the process may hold what the agent hands
    // out. Every command that asks the agent anything comes through here.
    becomeUndumpable();
    bool quick = request == AgentRequest::status() || request == AgentRequest::completeItems();
    if (quick) return probeTimeout;
    // Does the agent answer at all? Its answer, even a refusal, is dropped.
    send(AgentRequest::status(), probeTimeout);
    return std::nullopt;
}

AgentResponse AgentClient::send(const AgentRequest& request, std::optional<std::chrono::nanoseconds> timeout) {
    return sendEncoded(encode(request), timeout);
}

AgentResponse AgentClient::sendEncoded(std::string bytes, std::optional<std::chrono::nanoseconds> timeout) {
    xpc::Connection connection(std::string(AgentService::machServiceName), xpc::ConnectionOptions::none);
    connection.setRemoteObjectInterface(agentXPCInterface());
    connection.setCodeSigningRequirement(agentRequirement());
    connection.resume();

    WaitingContinuation continuation;
    auto guard = std::make_shared<ResumeOnce>(continuation);
    // The time-out is the sender's own wait running out; no thread of its own
    // (a command such as `run` makes hundreds of sendings).
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::nanoseconds::zero());
    auto proxy = connection.remoteObjectProxyWithErrorHandler([guard](const xpc::Error& error) {
        // Any failure of the connection means the agent can't be reached;
        // memory that ran out is the tool's own failure, not the agent's.
        if (error.outOfMemory) {
            guard->resumeThrowing(std::bad_alloc());
        } else {
            guard->resumeThrowing(AgentClientError::unavailable());
        }
    });
    if (auto agent = std::dynamic_pointer_cast<AgentXPCProtocol>(proxy)) {
        agent->send(std::move(bytes), [guard](std::string reply) { guard->resumeReturning(std::move(reply)); });
    } else {
        guard->resumeThrowing(AgentClientError::unavailable());
    }

    if (timeout && !continuation.waitUntil(deadline)) {
        guard->resumeThrowing(AgentClientError::notResponding());
    }
    SendingOutcome outcome = continuation.take();
    connection.invalidate();
    if (const auto* failure = std::get_if<SendingFailure>(&outcome)) {
        std::visit([](const auto& error) { throw error; }, *failure);
    }
    std::string reply = std::get<std::string>(std::move(outcome));
    try {
        return decodeTakenResponse(std::move(reply));
    } catch (const DecodingError&) {
        throw AgentClientError::invalidResponse();
    }
}

}  // namespace morvessa
