/*
 * Maps each agent refusal to its exit status, its message for a person, and an optional warning
 * for git. It does this by visiting the refusal's variant, with one if-constexpr branch per
 * alternative. Every text that comes from the agent, and git's URL and site, passes through
 * `shown` with the caller's setting for control characters before it is joined in. The final
 * static_assert makes an alternative that has no branch of its own fail to compile, instead of
 * falling into the Failed row.
 */
#include "MorvessaCLI/Refusals.hpp"

#include <type_traits>
#include <variant>

#include "MorvessaCLI/ExitStatus.hpp"

namespace morvessa {

RefusalWords refusalWords(const AgentError& refusal, ControlCharacters controls, const GitRepository& repository) {
    // Each string from the agent or git goes through this lambda, so none reaches the terminal
    // unprocessed.
    const auto agentText = [controls](std::string_view text) { return shown(text, controls); };
    // The quotation marks are added after `shown`, so they are never altered themselves.
    const auto quoted = [&agentText](std::string_view text) { return '"' + agentText(text) + '"'; };
    const std::string couldNotAnswer(gitCouldNotAnswer);
    return std::visit(
        [&](const auto& r) -> RefusalWords {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, AgentError::LoggedOut>) {
                return {exitStatus::notAuthorized, "No one is logged in to Morvessa.", couldNotAnswer};
            } else if constexpr (std::is_same_v<R, AgentError::BiometricUnlockOff>) {
                // The same sentence serves as both the message and git's warning.
                const std::string turnOn = "Turn on Unlock with Touch ID in Morvessa's settings to use the command line.";
                return {exitStatus::notAuthorized, turnOn, turnOn};
            } else if constexpr (std::is_same_v<R, AgentError::Cancelled>) {
                return {exitStatus::notAuthorized, "Cancelled.", "Touch ID was cancelled."};
            } else if constexpr (std::is_same_v<R, AgentError::NotFound>) {
                // git asks every helper in turn: a site without a login is no news.
                return {exitStatus::notFound, "No item named " + quoted(r.name) + ".", std::nullopt};
            } else if constexpr (std::is_same_v<R, AgentError::Ambiguous>) {
                // Example: two items named GitHub give a message of two lines, each "  <id>
                // GitHub", and logins such as "GitHub (ci), GitHub (no username)".
                std::string message = "Several items have this name; use one's ID:\n";
                std::string logins;
                // A separator goes before every item except the first, so neither text ends with a
                // stray newline or comma.
                for (std::size_t i = 0; i < r.items.size(); ++i) {
                    const ItemSummary& item = r.items[i];
                    if (i > 0) {
                        message.push_back('\n');
                        logins += ", ";
                    }
                    message += "  " + item.id.uuidString() + "  " + agentText(item.name);
                    logins += agentText(item.name) + " (" + (item.username ? agentText(*item.username) : "no username") + ")";
                }
                // The hint names the site as git's configuration keys it. The request step passes
                // no repository, but it uses only the message.
                return {exitStatus::ambiguous, message,
                        "Several logins match " + agentText(repository.url) + ": " + logins +
                            ". Tell git which username to use, e.g. git config --global credential." +
                            agentText(repository.site) + ".username <name>."};
            } else if constexpr (std::is_same_v<R, AgentError::FieldNotFound>) {
                // Example: field "pin" with available {"username", "password"} gives: The item has
                // no "pin". It has: username, password.
                std::string message = "The item has no " + quoted(r.field) + ". It has: ";
                for (std::size_t i = 0; i < r.available.size(); ++i) {
                    if (i > 0) message += ", ";
                    message += agentText(r.available[i]);
                }
                message.push_back('.');
                return {exitStatus::notFound, message, couldNotAnswer};
            } else if constexpr (std::is_same_v<R, AgentError::ProtectedItem>) {
                // Both wordings share this opening and differ only in who is refused.
                const std::string asks = quoted(r.name) + " asks for the master password, so ";
                return {exitStatus::masterPasswordOnly, asks + "only the Morvessa app shows it.",
                        asks + "Morvessa doesn't give it to git."};
            } else if constexpr (std::is_same_v<R, AgentError::PasswordHidden>) {
                const std::string hides = "Your organization hides the password of " + quoted(r.name) + ", so ";
                return {exitStatus::passwordHidden, hides + "the command line doesn't show it.",
                        hides + "Morvessa doesn't give it to git."};
            } else {
                // Reached only by the last alternative. Any other type that reaches this branch
                // stops compilation here.
                static_assert(std::is_same_v<R, AgentError::Failed>);
                // The agent's own words are for a person; git's user is told less.
                return {exitStatus::failure, agentText(r.message), couldNotAnswer};
            }
        },
        refusal.variant);
}

}  // namespace morvessa
