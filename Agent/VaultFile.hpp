// The agent's vault: a JSON file of made-up items, read once at start.
//
//   {
//     "account": "ada@example.com",            optional; absent: nobody is logged in
//     "authorizedUntil": 819000000,            optional; seconds since 2001-01-01 UTC
//     "authorizedForSeconds": 600,             optional; from the agent's start instead
//     "sshAuthSock": "/path/to/agent.sock",    optional
//     "items": [
//       { "id": "3F2504E0-4F89-41D3-9A0C-0305E82C3301", "name": "GitHub", "kind": "login",
//         "username": "ada", "urls": ["https://github.com"],
//         "fields": [ { "name": "password", "value": "...", "secret": true } ] }
//     ]
//   }
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CLIProtocol/AgentMessages.hpp"

namespace agent {

struct VaultField {
    std::string name;
    std::string value;
    bool secret = false;
};

struct VaultItem {
    morvessa::ItemSummary summary;
    std::vector<std::string> urls;
    std::vector<VaultField> fields;
};

struct Vault {
    std::optional<std::string> account;
    std::optional<morvessa::Date> authorizedUntil;
    std::optional<std::string> sshAuthSock;
    std::vector<VaultItem> items;
};

struct VaultFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads and checks the vault file; throws VaultFileError with the reason.
Vault readVaultFile(const std::string& path);

}  // namespace agent
