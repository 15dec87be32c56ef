/*
 * Maps item kinds to and from their raw names, and defines the equality operators declared for the
 * message types. Each operator compares text members through sameText, sameOptionalText or
 * sameTexts rather than byte-wise ==, and compares every other member with its own ==. Two
 * messages whose texts differ only in encoding can therefore compare equal.
 */
#include "CLIProtocol/AgentMessages.hpp"

#include "CLIProtocol/TextEquality.hpp"

namespace morvessa {

const std::array<ItemKind, 5> ItemKind::allCases = {ItemKind::login, ItemKind::note, ItemKind::card,
                                                    ItemKind::identity, ItemKind::sshKey};

// The switch names every case, so the trailing empty view is reached only for a value outside the
// enum.
std::string_view ItemKind::rawValue() const {
  switch (value) {
    case login: return "login";
    case note: return "note";
    case card: return "card";
    case identity: return "identity";
    case sshKey: return "ssh-key";
  }
  return {};
}

std::optional<ItemKind> ItemKind::fromRawValue(std::string_view raw) {
  // The raw values are distinct ASCII texts, none canonically equivalent to
  // another, so a raw value that matches byte for byte is the answer.
  for (ItemKind kind : allCases) {
    if (kind.rawValue() == raw) return kind;
  }
  // This second pass runs only when no kind matched byte for byte. It returns the first kind that
  // sameText equates with raw; when neither pass matches, as for "sshKey", the result is nullopt.
  for (ItemKind kind : allCases) {
    if (sameText(kind.rawValue(), raw)) return kind;
  }
  return std::nullopt;
}

bool operator==(const ItemSummary& a, const ItemSummary& b) {
  return a.id == b.id && sameText(a.name, b.name) && a.kind == b.kind &&
         sameOptionalText(a.username, b.username);
}

bool operator==(const ItemField& a, const ItemField& b) {
  return sameText(a.name, b.name) && sameOptionalText(a.value, b.value) && a.isSecret == b.isSecret;
}

bool operator==(const ItemDetail& a, const ItemDetail& b) {
  return a.summary == b.summary && a.fields == b.fields;
}

// authorizedUntil uses optional's ==: two absent dates are equal, an absent date never equals a
// present one, and present dates compare exactly.
bool operator==(const AgentStatus& a, const AgentStatus& b) {
  return sameOptionalText(a.account, b.account) && a.authorizedUntil == b.authorizedUntil &&
         sameOptionalText(a.sshAuthSock, b.sshAuthSock);
}

namespace requests {
bool operator==(const Read& a, const Read& b) {
  return sameText(a.item, b.item) && sameText(a.field, b.field);
}
bool operator==(const List& a, const List& b) {
  return sameOptionalText(a.search, b.search) && a.kind == b.kind;
}
bool operator==(const Item& a, const Item& b) {
  return sameText(a.item, b.item) && a.reveal == b.reveal;
}
bool operator==(const Credential& a, const Credential& b) {
  return sameText(a.url, b.url) && sameOptionalText(a.username, b.username);
}
}  // namespace requests

namespace refusal {
bool operator==(const NotFound& a, const NotFound& b) { return sameText(a.name, b.name); }
// The lists compare in order, element by element with ItemSummary's ==, so the same items in
// another order are not equal.
bool operator==(const Ambiguous& a, const Ambiguous& b) { return a.items == b.items; }
bool operator==(const FieldNotFound& a, const FieldNotFound& b) {
  return sameText(a.field, b.field) && sameTexts(a.available, b.available);
}
bool operator==(const ProtectedItem& a, const ProtectedItem& b) { return sameText(a.name, b.name); }
bool operator==(const PasswordHidden& a, const PasswordHidden& b) {
  return sameText(a.name, b.name);
}
bool operator==(const Failed& a, const Failed& b) { return sameText(a.message, b.message); }
}  // namespace refusal

namespace response {
bool operator==(const Value& a, const Value& b) { return sameText(a.text, b.text); }
bool operator==(const Credential& a, const Credential& b) {
  return sameOptionalText(a.username, b.username) && sameOptionalText(a.password, b.password);
}
}  // namespace response

}  // namespace morvessa
