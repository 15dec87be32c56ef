#include "MorvessaCLI/GitCredentialReply.hpp"

namespace morvessa {

namespace {

GitCredentialReply warning(std::string text) { return {std::nullopt, std::move(text)}; }

// "Work (jo), Home (no username)", in the agent's order.
std::string loginList(const std::vector<ItemSummary>& items, ControlCharacters controls) {
    std::string list;
    for (const ItemSummary& item : items) {
        if (!list.empty()) list += ", ";
        list += shown(item.name, controls) + " (" +
                (item.username ? shown(*item.username, controls) : "no username") + ")";
    }
    return list;
}

GitCredentialReply refusalReply(const AgentError& error, const GitCredentialInput::Description& description,
                                std::string_view url, ControlCharacters controls) {
    if (error.is<AgentError::NotFound>()) return {};
    if (const auto* ambiguous = error.getIf<AgentError::Ambiguous>()) {
        GitCredentialInput::Description withoutPath = description;
        withoutPath.erase("path");
        return warning("Several logins match " + shown(url, controls) + ": " + loginList(ambiguous->items, controls) +
                       ". Tell git which username to use, e.g. git config --global credential." +
                       shown(GitCredentialInput::url(withoutPath).value_or(""), controls) + ".username <name>.");
    }
    if (const auto* protectedItem = error.getIf<AgentError::ProtectedItem>())
        return warning("\"" + shown(protectedItem->name, controls) +
                       "\" asks for the master password, so Morvessa doesn't give it to git.");
    if (const auto* hidden = error.getIf<AgentError::PasswordHidden>())
        return warning("Your organization hides the password of \"" + shown(hidden->name, controls) +
                       "\", so Morvessa doesn't give it to git.");
    if (error.is<AgentError::BiometricUnlockOff>())
        return warning("Turn on Unlock with Touch ID in Morvessa's settings to use the command line.");
    if (error.is<AgentError::Cancelled>()) return warning("Touch ID was cancelled.");
    return warning("Morvessa couldn't answer git.");  // loggedOut, fieldNotFound, failed
}

}  // namespace

GitCredentialReply gitCredentialReply(const AgentResponse& response,
                                      const GitCredentialInput::Description& description,
                                      std::string_view url, ControlCharacters controls) {
    if (const auto* credential = response.getIf<AgentResponse::Credential>()) {
        if (auto answer = GitCredentialInput::output(credential->username, credential->password))
            return {std::move(answer), std::nullopt};
        return warning("The login for " + shown(url, controls) + " can't be passed to git.");
    }
    if (const auto* failure = response.getIf<AgentResponse::Failure>())
        return refusalReply(failure->error, description, url, controls);
    return warning("Morvessa couldn't answer git.");  // an answer of another kind
}

}  // namespace morvessa
