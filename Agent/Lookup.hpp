// Finding items in the vault: by name or ID, by search text and kind, and by
// a repository URL for git.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "VaultFile.hpp"

namespace agent {

// The one item whose ID (in either letter case) or name (canonically equal)
// is `nameOrID`, or the refusal: notFound, or ambiguous with every match.
std::variant<const VaultItem*, morvessa::AgentError> findItem(const Vault& vault, std::string_view nameOrID);

// Items whose name contains `search` without regard to case, and of `kind`,
// each only when given; in vault order.
std::vector<const VaultItem*> listItems(const Vault& vault, const std::optional<std::string>& search,
                                        const std::optional<morvessa::ItemKind>& kind);

// Logins with a website of the URL's scheme and host (see siteOf), and for
// `username` when given; none for a URL that names no site.
std::vector<const VaultItem*> loginsForURL(const Vault& vault, std::string_view url,
                                           const std::optional<std::string>& username);

}  // namespace agent
