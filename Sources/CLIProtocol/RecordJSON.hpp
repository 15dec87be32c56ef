// The records as JSON objects keyed by their field names, absent optionals
// left out: `nlohmann::json j = summary;` works for ItemSummary, ItemDetail,
// ItemField, AgentStatus, ItemKind (its raw value) and lists of them. A date
// is a number of seconds since 2001-01-01T00:00:00Z, the form the agent
// speaks.
#pragma once

#include <nlohmann/json.hpp>

#include "CLIProtocol/AgentMessages.hpp"

namespace morvessa {

void to_json(nlohmann::json& json, const ItemKind& kind);
void to_json(nlohmann::json& json, const UUID& id);
void to_json(nlohmann::json& json, const ItemSummary& summary);
void to_json(nlohmann::json& json, const ItemField& field);
void to_json(nlohmann::json& json, const ItemDetail& detail);
void to_json(nlohmann::json& json, const AgentStatus& status);

}  // namespace morvessa
