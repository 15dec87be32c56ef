// The messages that pass between the tool and the vault app's agent: the
// requests, the answers, the refusals and the records they carry. All are
// plain values; equality compares texts by canonical equivalence
// (TextEquality.hpp), identifiers by their 128 bits and dates exactly.
//
// Requests, answers and refusals are tagged variants: one struct per case,
// held in the public std::variant `variant`, with a factory function per case
// (`AgentRequest::read("GitHub", "password")`). Use std::visit or the
// `is<Case>()` / `getIf<Case>()` helpers for case analysis.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "CLIProtocol/Date.hpp"
#include "CLIProtocol/UUID.hpp"

namespace morvessa {

// The kind of a vault item.
struct ItemKind {
  enum Case : std::uint8_t { login, note, card, identity, sshKey };

  Case value;

  constexpr ItemKind(Case c) : value(c) {}  // NOLINT: a kind is its case

  // The kind whose raw value is the whole of `raw`, matched exactly and
  // case-sensitively: "ssh-key" gives sshKey; "sshKey" or "Login" give none.
  static std::optional<ItemKind> fromRawValue(std::string_view raw);

  // "login", "note", "card", "identity" or "ssh-key".
  std::string_view rawValue() const;

  // The five kinds in declaration order.
  static const std::array<ItemKind, 5> allCases;

  bool operator==(const ItemKind&) const = default;
};

// One item, without any secret.
struct ItemSummary {
  UUID id;
  std::string name;
  ItemKind kind;
  std::optional<std::string> username;

  ItemSummary(UUID id, std::string name, ItemKind kind,
              std::optional<std::string> username = std::nullopt)
      : id(id), name(std::move(name)), kind(kind), username(std::move(username)) {}

  friend bool operator==(const ItemSummary& a, const ItemSummary& b);
};

// One named field of an item; `value` is absent when the agent withholds it.
struct ItemField {
  std::string name;
  std::optional<std::string> value;
  bool isSecret;

  ItemField(std::string name, std::optional<std::string> value, bool isSecret)
      : name(std::move(name)), value(std::move(value)), isSecret(isSecret) {}

  friend bool operator==(const ItemField& a, const ItemField& b);
};

// One item with its fields, in the agent's order.
struct ItemDetail {
  ItemSummary summary;
  std::vector<ItemField> fields;

  ItemDetail(ItemSummary summary, std::vector<ItemField> fields)
      : summary(std::move(summary)), fields(std::move(fields)) {}

  friend bool operator==(const ItemDetail& a, const ItemDetail& b);
};

// The agent's state as the `status` request reports it.
struct AgentStatus {
  std::optional<std::string> account;
  std::optional<Date> authorizedUntil;
  std::optional<std::string> sshAuthSock;

  AgentStatus() = default;
  AgentStatus(std::optional<std::string> account, std::optional<Date> authorizedUntil,
              std::optional<std::string> sshAuthSock)
      : account(std::move(account)),
        authorizedUntil(authorizedUntil),
        sshAuthSock(std::move(sshAuthSock)) {}

  friend bool operator==(const AgentStatus& a, const AgentStatus& b);
};

namespace detail {
template <typename T, typename... Cases>
concept OneOf = (std::same_as<std::remove_cvref_t<T>, Cases> || ...);
}  // namespace detail

// Shared shape of the three message enumerations: the variant of case
// structs, construction from any case, and case tests.
template <typename... Cases>
struct TaggedVariant {
  using Variant = std::variant<Cases...>;
  Variant variant;

  template <typename Case>
    requires detail::OneOf<Case, Cases...>
  TaggedVariant(Case&& c) : variant(std::forward<Case>(c)) {}  // NOLINT: a message is its case

  template <typename Case>
  bool is() const {
    return std::holds_alternative<Case>(variant);
  }
  template <typename Case>
  const Case* getIf() const {
    return std::get_if<Case>(&variant);
  }
  // The position of the case in declaration order, from 0.
  std::size_t caseIndex() const { return variant.index(); }
};

// The question that the tool puts to the agent.
namespace requests {  // not "request": that is the request step's name
struct Read {
  std::string item;
  std::string field;
  friend bool operator==(const Read& a, const Read& b);
};
struct List {
  std::optional<std::string> search;
  std::optional<ItemKind> kind;
  friend bool operator==(const List& a, const List& b);
};
struct Item {
  std::string item;  // the item's name or ID; unlabelled on the wire ("_0")
  bool reveal = false;
  friend bool operator==(const Item& a, const Item& b);
};
struct Credential {
  std::string url;
  std::optional<std::string> username;
  friend bool operator==(const Credential& a, const Credential& b);
};
struct CompleteItems {
  bool operator==(const CompleteItems&) const = default;
};
struct Status {
  bool operator==(const Status&) const = default;
};
struct Lock {
  bool operator==(const Lock&) const = default;
};
}  // namespace requests

struct AgentRequest
    : TaggedVariant<requests::Read, requests::List, requests::Item, requests::Credential,
                    requests::CompleteItems, requests::Status, requests::Lock> {
  using Read = requests::Read;
  using List = requests::List;
  using Item = requests::Item;
  using Credential = requests::Credential;
  using CompleteItems = requests::CompleteItems;
  using Status = requests::Status;
  using Lock = requests::Lock;
  using TaggedVariant::TaggedVariant;

  static AgentRequest read(std::string item, std::string field) {
    return Read{std::move(item), std::move(field)};
  }
  static AgentRequest list(std::optional<std::string> search = std::nullopt,
                           std::optional<ItemKind> kind = std::nullopt) {
    return List{std::move(search), kind};
  }
  static AgentRequest item(std::string item, bool reveal) { return Item{std::move(item), reveal}; }
  static AgentRequest credential(std::string url, std::optional<std::string> username = std::nullopt) {
    return Credential{std::move(url), std::move(username)};
  }
  static AgentRequest completeItems() { return CompleteItems{}; }
  static AgentRequest status() { return Status{}; }
  static AgentRequest lock() { return Lock{}; }

  friend bool operator==(const AgentRequest& a, const AgentRequest& b) {
    return a.variant == b.variant;
  }
};

// The agent's refusal of a request, carried by the `failure` answer. It has
// no text of its own: the tool words each case itself.
namespace refusal {
struct LoggedOut {
  bool operator==(const LoggedOut&) const = default;
};
struct BiometricUnlockOff {
  bool operator==(const BiometricUnlockOff&) const = default;
};
struct Cancelled {
  bool operator==(const Cancelled&) const = default;
};
struct NotFound {
  std::string name;  // the missing item; "_0" on the wire
  friend bool operator==(const NotFound& a, const NotFound& b);
};
struct Ambiguous {
  std::vector<ItemSummary> items;  // "_0" on the wire
  friend bool operator==(const Ambiguous& a, const Ambiguous& b);
};
struct FieldNotFound {
  std::string field;  // "_0" on the wire
  std::vector<std::string> available;
  friend bool operator==(const FieldNotFound& a, const FieldNotFound& b);
};
struct ProtectedItem {
  std::string name;  // "_0" on the wire
  friend bool operator==(const ProtectedItem& a, const ProtectedItem& b);
};
struct PasswordHidden {
  std::string name;  // "_0" on the wire
  friend bool operator==(const PasswordHidden& a, const PasswordHidden& b);
};
struct Failed {
  std::string message;  // "_0" on the wire
  friend bool operator==(const Failed& a, const Failed& b);
};
}  // namespace refusal

struct AgentError
    : TaggedVariant<refusal::LoggedOut, refusal::BiometricUnlockOff, refusal::Cancelled,
                    refusal::NotFound, refusal::Ambiguous, refusal::FieldNotFound,
                    refusal::ProtectedItem, refusal::PasswordHidden, refusal::Failed> {
  using LoggedOut = refusal::LoggedOut;
  using BiometricUnlockOff = refusal::BiometricUnlockOff;
  using Cancelled = refusal::Cancelled;
  using NotFound = refusal::NotFound;
  using Ambiguous = refusal::Ambiguous;
  using FieldNotFound = refusal::FieldNotFound;
  using ProtectedItem = refusal::ProtectedItem;
  using PasswordHidden = refusal::PasswordHidden;
  using Failed = refusal::Failed;
  using TaggedVariant::TaggedVariant;

  static AgentError loggedOut() { return LoggedOut{}; }
  static AgentError biometricUnlockOff() { return BiometricUnlockOff{}; }
  static AgentError cancelled() { return Cancelled{}; }
  static AgentError notFound(std::string name) { return NotFound{std::move(name)}; }
  static AgentError ambiguous(std::vector<ItemSummary> items) { return Ambiguous{std::move(items)}; }
  static AgentError fieldNotFound(std::string field, std::vector<std::string> available) {
    return FieldNotFound{std::move(field), std::move(available)};
  }
  static AgentError protectedItem(std::string name) { return ProtectedItem{std::move(name)}; }
  static AgentError passwordHidden(std::string name) { return PasswordHidden{std::move(name)}; }
  static AgentError failed(std::string message) { return Failed{std::move(message)}; }

  friend bool operator==(const AgentError& a, const AgentError& b) {
    return a.variant == b.variant;
  }
};

// The agent's one answer to a request.
namespace response {
struct Value {
  std::string text;  // "_0" on the wire
  friend bool operator==(const Value& a, const Value& b);
};
struct Items {
  std::vector<ItemSummary> items;  // "_0" on the wire
  bool operator==(const Items&) const = default;
};
struct Item {
  ItemDetail detail;  // "_0" on the wire
  bool operator==(const Item&) const = default;
};
struct Status {
  AgentStatus status;  // "_0" on the wire
  bool operator==(const Status&) const = default;
};
struct Credential {
  std::optional<std::string> username;
  std::optional<std::string> password;
  friend bool operator==(const Credential& a, const Credential& b);
};
struct Done {
  bool operator==(const Done&) const = default;
};
struct Failure {
  AgentError error;  // "_0" on the wire
  bool operator==(const Failure&) const = default;
};
}  // namespace response

struct AgentResponse
    : TaggedVariant<response::Value, response::Items, response::Item, response::Status,
                    response::Credential, response::Done, response::Failure> {
  using Value = response::Value;
  using Items = response::Items;
  using Item = response::Item;
  using Status = response::Status;
  using Credential = response::Credential;
  using Done = response::Done;
  using Failure = response::Failure;
  using TaggedVariant::TaggedVariant;

  static AgentResponse value(std::string text) { return Value{std::move(text)}; }
  static AgentResponse items(std::vector<ItemSummary> items) { return Items{std::move(items)}; }
  static AgentResponse item(ItemDetail detail) { return Item{std::move(detail)}; }
  static AgentResponse status(AgentStatus status) { return Status{std::move(status)}; }
  static AgentResponse credential(std::optional<std::string> username,
                                  std::optional<std::string> password) {
    return Credential{std::move(username), std::move(password)};
  }
  static AgentResponse done() { return Done{}; }
  static AgentResponse failure(AgentError error) { return Failure{std::move(error)}; }

  friend bool operator==(const AgentResponse& a, const AgentResponse& b) {
    return a.variant == b.variant;
  }
};

}  // namespace morvessa

// A kind hashes as its raw value does, so equal kinds hash alike.
template <>
struct std::hash<morvessa::ItemKind> {
  std::size_t operator()(morvessa::ItemKind kind) const noexcept {
    return std::hash<std::string_view>{}(kind.rawValue());
  }
};
