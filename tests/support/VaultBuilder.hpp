// Vault files for the project's agent (the format is in Agent/VaultFile.hpp),
// built from plain values; every test's vault is written here.
//
//   testsupport::Vault vault{.items = {{.id = "...", .name = "GitHub", .fields = {{"token", "t"}}}}};
//   e2e::AgentFixture agent({.vault = vault.text()});
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct VaultField {
    std::string name;
    std::string value;
    bool secret = true;
};

struct VaultItem {
    std::string id;  // a UUID
    std::string name;
    std::string kind = "login";
    std::optional<std::string> username{};
    std::vector<std::string> urls{};  // the websites a credential URL matches
    std::vector<VaultField> fields{};
};

struct Vault {
    std::optional<std::string> account = "ada@example.com";  // none: nobody logged in
    std::optional<long> authorizedForSeconds{};                // from the agent's start
    std::optional<std::string> sshAuthSock{};
    std::vector<VaultItem> items{};

    // The vault file's text.
    std::string text() const {
        nlohmann::json list = nlohmann::json::array();
        for (const VaultItem& item : items) {
            nlohmann::json fields = nlohmann::json::array();
            for (const VaultField& field : item.fields)
                fields.push_back({{"name", field.name}, {"value", field.value}, {"secret", field.secret}});
            nlohmann::json entry = {{"id", item.id}, {"name", item.name}, {"kind", item.kind}, {"fields", fields}};
            if (item.username) entry["username"] = *item.username;
            if (!item.urls.empty()) entry["urls"] = item.urls;
            list.push_back(entry);
        }
        nlohmann::json document = {{"items", list}};
        if (account) document["account"] = *account;
        if (authorizedForSeconds) document["authorizedForSeconds"] = *authorizedForSeconds;
        if (sshAuthSock) document["sshAuthSock"] = *sshAuthSock;
        return document.dump();
    }
};

// A made-up identifier, different for each `n`.
inline std::string madeUpID(int n) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    return id;
}

}  // namespace testsupport
