/*
 * Writes each message as a one-member JSON object through caseKeyed. caseKeyed names the member
 * from the case-name array at the variant's caseIndex and fills it with the payload overload for
 * the active alternative. Records inside payloads go through the to_json functions of RecordJSON,
 * and optional members are left out when absent. encodeWithinOneFrame checks cheap bounds before
 * encoding: the summed text lengths, then those plus the encoding of the same case with empty
 * texts, against xpc::maxFrameLength.
 */
#include <nlohmann/json.hpp>

#include "CLIProtocol/MessageCoding.hpp"
#include "CLIProtocol/MessageKeys.hpp"
#include "CLIProtocol/RecordJSON.hpp"
#include "CLIProtocol/WireJSON.hpp"
#include "XPC/Frames.hpp"

namespace morvessa {

namespace {

using nlohmann::json;

template <typename Optional>
void putIfPresent(json& object, const char* key, const Optional& value) {
  // An absent optional writes no key at all, and the decoder reads a missing member as absent.
  if (value) object[key] = *value;
}

json payload(const AgentRequest::Read& c) { return {{"item", c.item}, {"field", c.field}}; }
json payload(const AgentRequest::List& c) {
  json object = json::object();
  putIfPresent(object, "search", c.search);
  putIfPresent(object, "kind", c.kind);
  return object;
}
// The item name goes under the unlabelled key "_0", where readRequest case 2 looks for it.
json payload(const AgentRequest::Item& c) { return {{unlabelledKey, c.item}, {"reveal", c.reveal}}; }
json payload(const AgentRequest::Credential& c) {
  json object = {{"url", c.url}};
  putIfPresent(object, "username", c.username);
  return object;
}

json payload(const AgentError::NotFound& c) { return {{unlabelledKey, c.name}}; }
json payload(const AgentError::Ambiguous& c) { return {{unlabelledKey, c.items}}; }
json payload(const AgentError::FieldNotFound& c) {
  return {{unlabelledKey, c.field}, {"available", c.available}};
}
json payload(const AgentError::ProtectedItem& c) { return {{unlabelledKey, c.name}}; }
json payload(const AgentError::PasswordHidden& c) { return {{unlabelledKey, c.name}}; }
json payload(const AgentError::Failed& c) { return {{unlabelledKey, c.message}}; }

// This is declared ahead because a failure payload nests a whole refusal document, which needs
// caseKeyed, defined below.
json document(const AgentError& error);

json payload(const AgentResponse::Value& c) { return {{unlabelledKey, c.text}}; }
json payload(const AgentResponse::Items& c) { return {{unlabelledKey, c.items}}; }
json payload(const AgentResponse::Item& c) { return {{unlabelledKey, c.detail}}; }
json payload(const AgentResponse::Status& c) { return {{unlabelledKey, c.status}}; }
json payload(const AgentResponse::Credential& c) {
  json object = json::object();
  putIfPresent(object, "username", c.username);
  putIfPresent(object, "password", c.password);
  return object;
}
// The nested refusal has the same one-member form as a refusal encoded on its own.
json payload(const AgentResponse::Failure& c) { return {{unlabelledKey, document(c.error)}}; }

// Cases without payload are written with an empty payload object.
template <typename Case>
  requires std::is_empty_v<Case>
json payload(const Case&) {
  // The decoder requires a payload object even for these cases, so an empty object is written
  // rather than null.
  return json::object();
}

// One object with one member, named after the case, holding the payload.
template <typename Message, std::size_t N>
json caseKeyed(const Message& message, const std::array<std::string_view, N>& caseNames) {
  json object = json::object();
  // std::visit picks the payload overload for whichever alternative is held.
  // caseNames[caseIndex()] is only right while the name arrays follow the variant's order.
  object[std::string(caseNames[message.caseIndex()])] =
      std::visit([](const auto& c) { return payload(c); }, message.variant);
  return object;
}

json document(const AgentError& error) { return caseKeyed(error, errorCaseNames); }

// The bytes of the texts that a request carries, as given.
std::size_t textLength(const AgentRequest::Read& c) { return c.item.size() + c.field.size(); }
std::size_t textLength(const AgentRequest::List& c) { return c.search ? c.search->size() : 0; }
std::size_t textLength(const AgentRequest::Item& c) { return c.item.size(); }
std::size_t textLength(const AgentRequest::Credential& c) {
  return c.url.size() + (c.username ? c.username->size() : 0);
}
template <typename Case>
  requires std::is_empty_v<Case>
std::size_t textLength(const Case&) {
  return 0;
}

// The same case with every text empty: its encoding is the least that the
// case adds to its texts, since escaping only ever lengthens them.
AgentRequest withoutTexts(const AgentRequest::Read&) { return AgentRequest::read("", ""); }
AgentRequest withoutTexts(const AgentRequest::List& c) {
  // Presence of the optional and the kind are kept because a present empty string still writes its
  // key and quotes, while an absent one writes nothing.
  return AgentRequest::list(c.search ? std::optional<std::string>("") : std::nullopt, c.kind);
}
AgentRequest withoutTexts(const AgentRequest::Item& c) { return AgentRequest::item("", c.reveal); }
AgentRequest withoutTexts(const AgentRequest::Credential& c) {
  return AgentRequest::credential("", c.username ? std::optional<std::string>("") : std::nullopt);
}
template <typename Case>
  requires std::is_empty_v<Case>
AgentRequest withoutTexts(const Case& c) {
  // A case without texts is already its own text-free form.
  return AgentRequest{c};
}

}  // namespace

std::string encode(const AgentRequest& request) {
  return writeWireJSON(caseKeyed(request, requestCaseNames));
}

std::string encode(const AgentResponse& response) {
  return writeWireJSON(caseKeyed(response, responseCaseNames));
}

std::string encode(const AgentError& error) { return writeWireJSON(document(error)); }

std::optional<std::string> encodeWithinOneFrame(const AgentRequest& request) {
  // A request whose texts alone, with the least its case adds, can't fit is
  // refused without being encoded: encoding holds the texts twice more.
  const std::size_t texts = std::visit([](const auto& c) { return textLength(c); }, request.variant);
  // This check refuses oversized texts before anything is encoded, not even the empty case.
  if (texts > xpc::maxFrameLength) return std::nullopt;
  const std::size_t frame =
      encode(std::visit([](const auto& c) { return withoutTexts(c); }, request.variant)).size();
  // For example, a read request with empty texts encodes compactly to {"field":"","item":""} under
  // "read", which is 31 bytes. Its texts may then total at most maxFrameLength − 31 bytes.
  if (texts > xpc::maxFrameLength - frame) return std::nullopt;
  std::string bytes = encode(request);
  // Escapes such as "\/" can still push a request that passed the estimate past the limit, so the
  // actual bytes are checked last.
  if (bytes.size() > xpc::maxFrameLength) return std::nullopt;
  return bytes;
}

}  // namespace morvessa
