#include "MorvessaCLI/RequestStep.hpp"

#include <type_traits>
#include <variant>

#include <unistd.h>

#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/Fail.hpp"

namespace morvessa {

RefusalWording wording(const AgentError& refusal, ControlCharacters controls) {
    const auto agentText = [controls](std::string_view text) { return shown(text, controls); };
    const auto quoted = [&agentText](std::string_view text) { return '"' + agentText(text) + '"'; };
    return std::visit(
        [&](const auto& r) -> RefusalWording {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, AgentError::LoggedOut>) {
                return {"No one is logged in to Morvessa.", 5};
            } else if constexpr (std::is_same_v<R, AgentError::BiometricUnlockOff>) {
                return {"Turn on Unlock with Touch ID in Morvessa's settings to use the command line.", 5};
            } else if constexpr (std::is_same_v<R, AgentError::Cancelled>) {
                return {"Cancelled.", 5};
            } else if constexpr (std::is_same_v<R, AgentError::NotFound>) {
                return {"No item named " + quoted(r.name) + ".", 3};
            } else if constexpr (std::is_same_v<R, AgentError::Ambiguous>) {
                std::string message = "Several items have this name; use one's ID:\n";
                for (std::size_t i = 0; i < r.items.size(); ++i) {
                    if (i > 0) message.push_back('\n');
                    message += "  " + r.items[i].id.uuidString() + "  " + agentText(r.items[i].name);
                }
                return {message, 4};
            } else if constexpr (std::is_same_v<R, AgentError::FieldNotFound>) {
                std::string message = "The item has no " + quoted(r.field) + ". It has: ";
                for (std::size_t i = 0; i < r.available.size(); ++i) {
                    if (i > 0) message += ", ";
                    message += agentText(r.available[i]);
                }
                message.push_back('.');
                return {message, 3};
            } else if constexpr (std::is_same_v<R, AgentError::ProtectedItem>) {
                return {quoted(r.name) + " asks for the master password, so only the Morvessa app shows it.", 7};
            } else if constexpr (std::is_same_v<R, AgentError::PasswordHidden>) {
                return {"Your organization hides the password of " + quoted(r.name) +
                            ", so the command line doesn't show it.",
                        8};
            } else {
                static_assert(std::is_same_v<R, AgentError::Failed>);
                return {agentText(r.message), 1};
            }
        },
        refusal.variant);
}

AgentResponse request(const AgentRequest& request) {
    AgentResponse answer = [&] {
        try {
            return AgentClient::send(request);
        } catch (const AgentClientError& error) {
            switch (error.errorCase()) {
                case AgentClientError::Case::unavailable: fail(agentUnavailableMessage, agentUnreachableStatus);
                case AgentClientError::Case::notResponding:
                    fail(agentNotRespondingMessage, agentUnreachableStatus);
                case AgentClientError::Case::invalidResponse: throw;
            }
            throw;
        }
    }();
    if (const auto* failure = answer.getIf<AgentResponse::Failure>()) {
        RefusalWording words = wording(failure->error, controlCharactersFor(STDERR_FILENO));
        fail(words.message, words.status);
    }
    return answer;
}

}  // namespace morvessa
