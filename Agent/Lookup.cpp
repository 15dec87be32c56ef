/*
 * These are linear scans over vault.items that return pointers into that vector, so the pointers
 * are valid only while the vector is unchanged. Results keep vault order. Names go through the
 * shared text comparison and lowercasing, and URLs go through siteOf.
 */
#include "Lookup.hpp"

#include "CLIProtocol/TextEquality.hpp"
#include "SiteURL.hpp"
#include "Unicode/Unicode.hpp"

namespace agent {

std::variant<const VaultItem*, morvessa::AgentError> findItem(const Vault& vault, std::string_view nameOrID) {
    // An ID that parses but belongs to no item falls back to being matched as a name.
    if (auto id = morvessa::UUID::fromString(nameOrID)) {
        for (const auto& item : vault.items) {
            if (item.summary.id == *id) return &item;
        }
    }
    std::vector<const VaultItem*> matches;
    for (const auto& item : vault.items) {
        if (morvessa::sameText(item.summary.name, nameOrID)) matches.push_back(&item);
    }
    // Several items with the same name give an ambiguous refusal that lists all of them.
    if (matches.size() == 1) return matches.front();
    if (matches.empty()) return morvessa::AgentError::notFound(std::string(nameOrID));
    std::vector<morvessa::ItemSummary> summaries;
    for (const auto* item : matches) summaries.push_back(item->summary);
    return morvessa::AgentError::ambiguous(std::move(summaries));
}

std::vector<const VaultItem*> listItems(const Vault& vault, const std::optional<std::string>& search,
                                        const std::optional<morvessa::ItemKind>& kind) {
    // An absent or empty search filters nothing. Otherwise both sides are lowercased, so "git"
    // matches "MyGitHub".
    std::string needle = search ? unicode::lowercased(*search) : std::string();
    std::vector<const VaultItem*> found;
    for (const auto& item : vault.items) {
        if (kind && item.summary.kind != *kind) continue;
        if (!needle.empty() && unicode::lowercased(item.summary.name).find(needle) == std::string::npos) continue;
        found.push_back(&item);
    }
    return found;
}

std::vector<const VaultItem*> loginsForURL(const Vault& vault, std::string_view url,
                                           const std::optional<std::string>& username) {
    std::vector<const VaultItem*> found;
    const std::optional<Site> wanted = siteOf(url);
    if (!wanted) return found;
    for (const auto& item : vault.items) {
        if (item.summary.kind != morvessa::ItemKind::login) continue;
        // The username filter applies only when a username is given.
        if (username && !morvessa::sameOptionalText(item.summary.username, username)) continue;
        for (const auto& website : item.urls) {
            // Each stored website is parsed the same way, so both scheme and host must match,
            // while port and path never count.
            if (siteOf(website) == wanted) {
                found.push_back(&item);
                // One matching website is enough, so the item is listed only once.
                break;
            }
        }
    }
    return found;
}

}  // namespace agent
