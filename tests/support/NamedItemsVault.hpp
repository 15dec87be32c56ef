// A vault file for the project's agent holding one login per name, in order,
// with made-up identifiers: for tests where only the items' names matter.
#pragma once

#include <string>
#include <vector>

#include "VaultBuilder.hpp"

namespace testsupport {

inline std::string namedItemsVault(const std::vector<std::string>& names) {
    Vault vault;
    for (const std::string& name : names)
        vault.items.push_back({.id = madeUpID(static_cast<int>(vault.items.size()) + 1), .name = name});
    return vault.text();
}

}  // namespace testsupport
