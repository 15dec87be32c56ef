// Reading the records out of a parsed message, at the given coding path.
// Members that name no field are ignored; a UUID or kind string that is not
// accepted is corrupted data.
#pragma once

#include <nlohmann/json.hpp>

#include "CLIProtocol/AgentMessages.hpp"
#include "CLIProtocol/JSONReader.hpp"

namespace morvessa {

ItemKind decodeItemKind(const nlohmann::json& value, const CodingPath& path);
UUID decodeUUID(const nlohmann::json& value, const CodingPath& path);
ItemSummary decodeItemSummary(const nlohmann::json& value, const CodingPath& path);
ItemField decodeItemField(const nlohmann::json& value, const CodingPath& path);
ItemDetail decodeItemDetail(const nlohmann::json& value, const CodingPath& path);
AgentStatus decodeAgentStatus(const nlohmann::json& value, const CodingPath& path);

}  // namespace morvessa
