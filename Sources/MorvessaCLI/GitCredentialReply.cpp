/*
 * Turns the agent's answer to a credential request into what `git-credential get` gives back. A
 * credential goes through GitCredentialInput::output, and if that refuses it, a warning naming the
 * URL is given instead. A failure becomes the refusal's git warning, worded with both the full URL
 * and the site. Any other kind of answer gets the fixed gitCouldNotAnswer warning.
 */
#include "MorvessaCLI/GitCredentialReply.hpp"

#include "MorvessaCLI/Refusals.hpp"

namespace morvessa {

namespace {

GitCredentialReply warning(std::string text) { return {std::nullopt, std::move(text)}; }

// The refusal's warning, or silence.
GitCredentialReply refusalReply(const AgentError& error, const GitCredentialInput::Description& description,
                                std::string_view url, ControlCharacters controls) {
    // The site is the URL without its path, as git's configuration names it.
    GitCredentialInput::Description withoutPath;
    for (const auto& [key, value] : description)
        if (key != "path") withoutPath.emplace(key, value);
    // The site is empty when the description lacks a protocol or a host, since url() then gives
    // nothing.
    const std::string site = GitCredentialInput::url(withoutPath).value_or("");
    return {std::nullopt, refusalWords(error, controls, {url, site}).gitWarning};
}

}  // namespace

GitCredentialReply gitCredentialReply(const AgentResponse& response,
                                      const GitCredentialInput::Description& description,
                                      std::string_view url, ControlCharacters controls) {
    if (const auto* credential = response.getIf<AgentResponse::Credential>()) {
        // output() gives nothing when both values are absent or either holds a line feed or NUL,
        // so the answer falls to the warning below.
        if (auto answer = GitCredentialInput::output(credential->username, credential->password))
            return {std::move(answer), std::nullopt};
        return warning("The login for " + shown(url, controls) + " can't be passed to git.");
    }
    if (const auto* failure = response.getIf<AgentResponse::Failure>())
        return refusalReply(failure->error, description, url, controls);
    return warning(std::string(gitCouldNotAnswer));  // an answer of another kind
}

}  // namespace morvessa
