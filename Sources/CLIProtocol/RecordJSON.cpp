#include "CLIProtocol/RecordJSON.hpp"

#include <cmath>
#include <stdexcept>

namespace morvessa {

void to_json(nlohmann::json& json, const ItemKind& kind) { json = kind.rawValue(); }

void to_json(nlohmann::json& json, const UUID& id) { json = id.uuidString(); }

void to_json(nlohmann::json& json, const ItemSummary& summary) {
  json = nlohmann::json::object();
  json["id"] = summary.id;
  json["name"] = summary.name;
  json["kind"] = summary.kind;
  if (summary.username) json["username"] = *summary.username;
}

void to_json(nlohmann::json& json, const ItemField& field) {
  json = nlohmann::json::object();
  json["name"] = field.name;
  if (field.value) json["value"] = *field.value;
  json["isSecret"] = field.isSecret;
}

void to_json(nlohmann::json& json, const ItemDetail& detail) {
  json = nlohmann::json::object();
  json["summary"] = detail.summary;
  json["fields"] = detail.fields;
}

void to_json(nlohmann::json& json, const AgentStatus& status) {
  // JSON has no form for a date that is not finite; writing null would read
  // back as absent. Refuse before `json` is touched: nlohmann may be
  // constructing it, and would not free what was put there.
  if (status.authorizedUntil && !std::isfinite(status.authorizedUntil->secondsSinceReferenceDate)) {
    throw std::domain_error("A date that is not finite has no JSON form.");
  }
  json = nlohmann::json::object();
  if (status.account) json["account"] = *status.account;
  if (status.authorizedUntil) json["authorizedUntil"] = status.authorizedUntil->secondsSinceReferenceDate;
  if (status.sshAuthSock) json["sshAuthSock"] = *status.sshAuthSock;
}

}  // namespace morvessa
