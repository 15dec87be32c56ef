// A vault file for the project's agent holding one login per name, in order,
// with made-up identifiers: for tests where only the items' names matter.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

inline std::string namedItemsVault(const std::vector<std::string>& names) {
    nlohmann::json items = nlohmann::json::array();
    int n = 0;
    for (const std::string& name : names) {
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", ++n);
        items.push_back({{"id", id}, {"name", name}, {"kind", "login"}, {"fields", nlohmann::json::array()}});
    }
    return nlohmann::json{{"account", "ada@example.com"}, {"items", items}}.dump();
}

}  // namespace testsupport
