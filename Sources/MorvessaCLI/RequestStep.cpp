/*
 * Both request overloads go through answerOf, which turns an unreachable agent or a refusal into
 * the end of the process and returns every other answer. The overloads differ only in whether the
 * request arrives already encoded.
 */
#include "MorvessaCLI/RequestStep.hpp"

#include <unistd.h>

#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/ExitStatus.hpp"
#include "MorvessaCLI/Fail.hpp"
#include "MorvessaCLI/Refusals.hpp"
#include "MorvessaCLI/TerminalText.hpp"

namespace morvessa {

namespace {

// The answer of `send`, a call of AgentClient::send, with a refusal and an
// unreachable agent ending the process.
template <typename Send>
AgentResponse answerOf(Send send) {
    // Invoked at once, so that the try/catch produces a single value.
    AgentResponse answer = [&] {
        try {
            return send();
        } catch (const AgentClientError& error) {
            switch (error.errorCase()) {
                case AgentClientError::Case::unavailable:
                    fail(agentUnavailableMessage, exitStatus::agentUnreachable);
                case AgentClientError::Case::notResponding:
                    fail(agentNotRespondingMessage, exitStatus::agentUnreachable);
                // invalidResponse is rethrown unchanged, for the caller to report.
                case AgentClientError::Case::invalidResponse: throw;
            }
            // Rethrows error cases that the switch does not name.
            throw;
        }
    }();
    if (const auto* failure = answer.getIf<AgentResponse::Failure>()) {
        // Control characters are written as standard error needs. No repository is given, because
        // only the message and status are used.
        RefusalWords words = refusalWords(failure->error, controlCharactersFor(STDERR_FILENO));
        fail(words.message, words.status);
    }
    return answer;
}

}  // namespace

AgentResponse request(const AgentRequest& request) {
    return answerOf([&] { return AgentClient::send(request); });
}

// `encoded` is moved into the send, so it is used up by this call.
AgentResponse request(const AgentRequest& request, std::string encoded) {
    return answerOf([&] { return AgentClient::send(request, std::move(encoded)); });
}

}  // namespace morvessa
