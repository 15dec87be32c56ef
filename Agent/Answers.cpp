/*
 * Turns each decoded request into a response while holding the vault's mutex. answer handles
 * status first, refuses every other case when no account is logged in, then hands each remaining
 * case to a helper that finds items with findItem, listItems or loginsForURL and builds the
 * response. Refusals from those lookups, notFound or ambiguous, go back to the client unchanged as
 * failures.
 */
#include "Answers.hpp"

#include <variant>

#include "Lookup.hpp"
#include "SiteURL.hpp"

namespace agent {

namespace {

using morvessa::AgentError;
using morvessa::AgentRequest;
using morvessa::AgentResponse;

std::vector<morvessa::ItemSummary> summaries(const std::vector<const VaultItem*>& items) {
    std::vector<morvessa::ItemSummary> result;
    for (const auto* item : items) result.push_back(item->summary);
    return result;
}

// These are the names offered in a fieldNotFound refusal, in the item's field order.
std::vector<std::string> fieldNames(const VaultItem& item) {
    std::vector<std::string> names;
    for (const auto& field : item.fields) names.push_back(field.name);
    return names;
}

AgentResponse read(const Vault& vault, const AgentRequest::Read& request) {
    auto found = findItem(vault, request.item);
    // A notFound or ambiguous refusal from findItem is passed to the client as it is.
    if (auto* refusal = std::get_if<AgentError>(&found)) return AgentResponse::failure(*refusal);
    const VaultItem& item = *std::get<const VaultItem*>(found);
    for (const auto& field : item.fields) {
        // Field names are compared exactly, not canonically, and the first field with the name
        // wins.
        if (field.name == request.field) return AgentResponse::value(field.value);
    }
    return AgentResponse::failure(AgentError::fieldNotFound(request.field, fieldNames(item)));
}

AgentResponse item(const Vault& vault, const AgentRequest::Item& request) {
    auto found = findItem(vault, request.item);
    if (auto* refusal = std::get_if<AgentError>(&found)) return AgentResponse::failure(*refusal);
    const VaultItem& item = *std::get<const VaultItem*>(found);
    std::vector<morvessa::ItemField> fields;
    for (const auto& field : item.fields) {
        // Secrets leave the agent only when the user asked to see them.
        std::optional<std::string> value;
        // A withheld secret still appears, with its name and its secret flag, but with no value.
        if (!field.secret || request.reveal) value = field.value;
        fields.emplace_back(field.name, std::move(value), field.secret);
    }
    return AgentResponse::item(morvessa::ItemDetail(item.summary, std::move(fields)));
}

AgentResponse credential(const Vault& vault, const AgentRequest::Credential& request) {
    auto logins = loginsForURL(vault, request.url, request.username);
    if (logins.empty()) {
        const auto site = siteOf(request.url);
        // The refusal names the URL's host when the URL names a site, and the whole URL text
        // otherwise.
        return AgentResponse::failure(AgentError::notFound(site ? site->host : request.url));
    }
    if (logins.size() > 1) return AgentResponse::failure(AgentError::ambiguous(summaries(logins)));
    std::optional<std::string> password;
    for (const auto& field : logins.front()->fields) {
        // There is no break, so if several fields are named password the last one is sent; if none
        // is, the password stays empty.
        if (field.name == "password") password = field.value;
    }
    return AgentResponse::credential(logins.front()->summary.username, password);
}

}  // namespace

AgentResponse VaultState::answer(const AgentRequest& request) {
    // One lock covers the whole answer, so a lock request on one thread cannot interleave with a
    // read on another.
    std::lock_guard guard(mutex_);
    if (request.is<AgentRequest::Status>()) {
        return AgentResponse::status(
            morvessa::AgentStatus(vault_.account, vault_.authorizedUntil, vault_.sshAuthSock));
    }
    // Status is answered even when logged out; without an account every other case is refused
    // here, lock included.
    if (!vault_.account) return AgentResponse::failure(AgentError::loggedOut());
    if (const auto* r = request.getIf<AgentRequest::Read>()) return read(vault_, *r);
    if (const auto* r = request.getIf<AgentRequest::List>()) {
        return AgentResponse::items(summaries(listItems(vault_, r->search, r->kind)));
    }
    if (const auto* r = request.getIf<AgentRequest::Item>()) return item(vault_, *r);
    if (const auto* r = request.getIf<AgentRequest::Credential>()) return credential(vault_, *r);
    if (request.is<AgentRequest::CompleteItems>()) {
        return AgentResponse::items(summaries(listItems(vault_, std::nullopt, std::nullopt)));
    }
    // lock: the next command needs Touch ID again.
    vault_.authorizedUntil.reset();
    return AgentResponse::done();
}

}  // namespace agent
