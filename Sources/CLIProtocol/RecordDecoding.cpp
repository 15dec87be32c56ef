/*
 * Reads the record types out of parsed JSON through KeyedReader, so each failure carries the
 * coding path of the member that failed. Lists of summaries and fields go through readList, which
 * takes records the response tree already read. Kind or UUID strings that do not parse raise
 * dataCorrupted rather than a type mismatch.
 */
#include "CLIProtocol/RecordDecoding.hpp"

namespace morvessa {

ItemKind decodeItemKind(const nlohmann::json& value, const CodingPath& path) {
  const std::string raw = readString(value, path);
  // A string that names no kind is corrupted data. The rejected text is included in the message.
  if (auto kind = ItemKind::fromRawValue(raw)) return *kind;
  throw DecodingError(DecodingError::Kind::dataCorrupted, "ItemKind", path,
                      "Cannot initialize ItemKind from invalid String value " + raw);
}

UUID decodeUUID(const nlohmann::json& value, const CodingPath& path) {
  const std::string text = readString(value, path);
  if (auto id = UUID::fromString(text)) return *id;
  throw DecodingError(DecodingError::Kind::dataCorrupted, "UUID", path,
                      "Attempted to decode UUID from invalid UUID string.");
}

ItemSummary decodeItemSummary(const nlohmann::json& value, const CodingPath& path) {
  KeyedReader object(value, path);
  // The coding paths of "id" and "kind" are built only when they fail.
  const nlohmann::json& idValue = object.required("id");
  std::optional<UUID> id;
  // The fast path parses the string directly. Only on failure does decodeUUID re-read the value
  // with a path and raise a type mismatch or dataCorrupted.
  if (idValue.is_string()) id = UUID::fromString(idValue.get_ref<const std::string&>());
  if (!id) id = decodeUUID(idValue, appended(path, "id"));
  // Members are checked in the order id, name, kind, username, and the first bad one is the one
  // reported.
  std::string name = object.string("name");
  const nlohmann::json& kindValue = object.required("kind");
  std::optional<ItemKind> kind;
  if (kindValue.is_string()) kind = ItemKind::fromRawValue(kindValue.get_ref<const std::string&>());
  if (!kind) kind = decodeItemKind(kindValue, appended(path, "kind"));
  std::optional<std::string> username = object.optionalString("username");
  // Both *id and *kind hold here, because the decode calls above throw rather than return without
  // a value.
  return ItemSummary(*id, std::move(name), *kind, std::move(username));
}

ItemField decodeItemField(const nlohmann::json& value, const CodingPath& path) {
  KeyedReader object(value, path);
  std::string name = object.string("name");
  std::optional<std::string> fieldValue = object.optionalString("value");
  // "isSecret" is required, unlike "value", so a field without it fails to decode.
  bool isSecret = object.boolean("isSecret");
  return ItemField(std::move(name), std::move(fieldValue), isSecret);
}

ItemDetail decodeItemDetail(const nlohmann::json& value, const CodingPath& path, ReadAheadLists* lists) {
  KeyedReader object(value, path);
  ItemSummary summary = decodeItemSummary(object.required("summary"), appended(path, "summary"));
  // The fields list is read with `lists`, so fields read while parsing are moved in instead of
  // decoded again.
  std::vector<ItemField> fields =
      readList<ItemField>(object.required("fields"), appended(path, "fields"), decodeItemField, lists);
  return ItemDetail(std::move(summary), std::move(fields));
}

AgentStatus decodeAgentStatus(const nlohmann::json& value, const CodingPath& path) {
  KeyedReader object(value, path);
  std::optional<std::string> account = object.optionalString("account");
  std::optional<Date> authorizedUntil;
  // A missing or null "authorizedUntil" leaves the date absent. A present value must be a number.
  if (const nlohmann::json* seconds = object.optional("authorizedUntil")) {
    authorizedUntil = Date{readNumber(*seconds, appended(path, "authorizedUntil"))};
  }
  std::optional<std::string> sshAuthSock = object.optionalString("sshAuthSock");
  return AgentStatus(std::move(account), authorizedUntil, std::move(sshAuthSock));
}

}  // namespace morvessa
