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
  json = nlohmann::json::object();
  if (status.account) json["account"] = *status.account;
  if (status.authorizedUntil) {
    const double seconds = status.authorizedUntil->secondsSinceReferenceDate;
    // JSON has no form for these; writing null would read back as absent.
    if (!std::isfinite(seconds)) throw std::domain_error("A date that is not finite has no JSON form.");
    json["authorizedUntil"] = seconds;
  }
  if (status.sshAuthSock) json["sshAuthSock"] = *status.sshAuthSock;
}

}  // namespace morvessa
