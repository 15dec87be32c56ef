// Runs the real `morvessa` binary against a test's agent, and builds vault
// files for that agent.
//
//   e2e::AgentFixture agent({.vault = e2e::vaultWithValues({{"pin", "1234"}})});
//   auto r = e2e::runTool(agent, {"get", "pin", "Values"});
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "AgentFixture.hpp"
#include "Subprocess.hpp"
#include "VaultBuilder.hpp"

namespace e2e {

inline testsupport::ProcessResult runTool(const AgentFixture& agent, const std::vector<std::string>& arguments,
                                          testsupport::ProcessOptions options = {}) {
    options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
    return testsupport::runProcess(MORVESSA_BIN, arguments, options);
}

// The identifier of the item that vaultWithValues makes.
inline constexpr const char* valuesItemID = "5A0C3E2B-7D14-4F86-9B21-C3E8D6A4F017";

// A vault with a logged-in account and one login item "Values" whose fields
// hold the given (name, value) pairs, all secret.
inline std::string vaultWithValues(const std::vector<std::pair<std::string, std::string>>& fields) {
    testsupport::VaultItem item{.id = valuesItemID, .name = "Values"};
    for (const auto& [name, value] : fields) item.fields.push_back({name, value});
    return testsupport::Vault{.authorizedForSeconds = 600, .items = {item}}.text();
}

}  // namespace e2e
