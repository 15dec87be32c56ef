#include "CLIProtocol/DirectDecoding.hpp"

#include <array>
#include <cstdint>

#include "CLIProtocol/JSONPullReader.hpp"
#include "CLIProtocol/MessageKeys.hpp"

namespace morvessa {

namespace {

using Unreadable = JSONPullReader::Unreadable;

// Reads an object whose members named in `keys` go to `read(index)`; other
// members are skipped. Returns the set of keys found, one bit per key. The
// tree decoder keeps one of two members with the same key; which one is its
// affair, so a key found twice is left to it.
template <std::size_t N, typename Read>
std::uint32_t members(JSONPullReader& in, const std::array<std::string_view, N>& keys, Read&& read) {
  static_assert(N <= 32);
  std::uint32_t found = 0;
  in.object([&](std::string_view key) {
    const std::size_t i = position(keys, key);
    if (i == N) {
      in.skipValue();
      return;
    }
    const std::uint32_t bit = std::uint32_t{1} << i;
    if (found & bit) throw Unreadable{};
    found |= bit;
    read(i);
  });
  return found;
}

// `found` holds every key of `required`.
void requireAll(std::uint32_t found, std::uint32_t required) {
  if ((found & required) != required) throw Unreadable{};
}

std::string text(JSONPullReader& in) { return std::string(in.string()); }

std::optional<std::string> optionalText(JSONPullReader& in) {
  if (in.takeNull()) return std::nullopt;
  return text(in);
}

constexpr std::array<std::string_view, 1> unlabelled = {unlabelledKey};

// The payload object of a case whose one value is required under "_0".
template <typename Read>
auto unlabelledPayload(JSONPullReader& in, Read&& read) {
  std::optional<decltype(read())> value;
  requireAll(members(in, unlabelled, [&](std::size_t) { value.emplace(read()); }), 1);
  return std::move(*value);
}

// Reads a summary into `read`, a summary made up in place beforehand: its
// texts are then built once where they stay. `read` is of no use when this
// throws.
void readSummary(JSONPullReader& in, ItemSummary& read) {
  static constexpr std::array<std::string_view, 4> keys = {"id", "name", "kind", "username"};
  const std::uint32_t found = members(in, keys, [&](std::size_t i) {
    switch (i) {
      case 0: {
        const std::optional<UUID> id = UUID::fromString(in.string());
        if (!id) throw Unreadable{};
        read.id = *id;
        break;
      }
      case 1: read.name.assign(in.string()); break;
      case 2: {
        const std::optional<ItemKind> kind = ItemKind::fromRawValue(in.string());
        if (!kind) throw Unreadable{};
        read.kind = *kind;
        break;
      }
      default:
        if (in.takeNull()) {
          read.username.reset();
        } else {
          read.username.emplace(in.string());
        }
    }
  });
  requireAll(found, 0b0111);
}

ItemSummary madeUpSummary() { return ItemSummary(UUID{}, std::string(), ItemKind::login); }

ItemSummary summary(JSONPullReader& in) {
  ItemSummary read = madeUpSummary();
  readSummary(in, read);
  return read;
}

std::vector<ItemSummary> summaries(JSONPullReader& in) {
  std::vector<ItemSummary> list;
  const std::size_t start = in.remaining();
  in.array([&] {
    readSummary(in, list.emplace_back(madeUpSummary()));
    // Room for as many more as the rest of the text holds if they are as
    // long as the first: a long list then fills its memory once instead of
    // copying itself at every doubling. Room not used is never touched.
    if (list.size() == 1) list.reserve(1 + in.remaining() / (start - in.remaining()));
  });
  return list;
}

ItemField field(JSONPullReader& in) {
  static constexpr std::array<std::string_view, 3> keys = {"name", "value", "isSecret"};
  std::string name;
  std::optional<std::string> value;
  bool isSecret = false;
  const std::uint32_t found = members(in, keys, [&](std::size_t i) {
    switch (i) {
      case 0: name = text(in); break;
      case 1: value = optionalText(in); break;
      default: isSecret = in.boolean();
    }
  });
  requireAll(found, 0b101);
  return ItemField(std::move(name), std::move(value), isSecret);
}

ItemDetail detail(JSONPullReader& in) {
  static constexpr std::array<std::string_view, 2> keys = {"summary", "fields"};
  std::optional<ItemSummary> itemSummary;
  std::vector<ItemField> fields;
  const std::uint32_t found = members(in, keys, [&](std::size_t i) {
    if (i == 0) {
      itemSummary.emplace(summary(in));
    } else {
      in.array([&] { fields.push_back(field(in)); });
    }
  });
  requireAll(found, 0b11);
  return ItemDetail(std::move(*itemSummary), std::move(fields));
}

AgentStatus status(JSONPullReader& in) {
  static constexpr std::array<std::string_view, 3> keys = {"account", "authorizedUntil",
                                                           "sshAuthSock"};
  AgentStatus result;
  members(in, keys, [&](std::size_t i) {
    switch (i) {
      case 0: result.account = optionalText(in); break;
      case 1:
        if (in.takeNull()) {
          result.authorizedUntil.reset();
        } else {
          result.authorizedUntil = Date{in.number()};
        }
        break;
      default: result.sshAuthSock = optionalText(in);
    }
  });
  return result;
}

std::vector<std::string> texts(JSONPullReader& in) {
  std::vector<std::string> list;
  in.array([&] { list.push_back(text(in)); });
  return list;
}

// The payload object of a case without payload: its members are not read.
void emptyPayload(JSONPullReader& in) {
  in.object([&](std::string_view) { in.skipValue(); });
}

AgentError refusalPayload(JSONPullReader& in, std::size_t index) {
  switch (index) {
    case 0: emptyPayload(in); return AgentError::loggedOut();
    case 1: emptyPayload(in); return AgentError::biometricUnlockOff();
    case 2: emptyPayload(in); return AgentError::cancelled();
    case 3: return AgentError::notFound(unlabelledPayload(in, [&] { return text(in); }));
    case 4: return AgentError::ambiguous(unlabelledPayload(in, [&] { return summaries(in); }));
    case 5: {
      static constexpr std::array<std::string_view, 2> keys = {unlabelledKey, "available"};
      std::string name;
      std::vector<std::string> available;
      const std::uint32_t found = members(in, keys, [&](std::size_t i) {
        if (i == 0) {
          name = text(in);
        } else {
          available = texts(in);
        }
      });
      requireAll(found, 0b11);
      return AgentError::fieldNotFound(std::move(name), std::move(available));
    }
    case 6: return AgentError::protectedItem(unlabelledPayload(in, [&] { return text(in); }));
    case 7: return AgentError::passwordHidden(unlabelledPayload(in, [&] { return text(in); }));
    default: return AgentError::failed(unlabelledPayload(in, [&] { return text(in); }));
  }
}

AgentResponse responsePayload(JSONPullReader& in, std::size_t index);

// A message object: exactly one member names a case; the others are
// skipped. Zero or several case members are the tree decoder's to refuse.
template <typename Message, std::size_t N, typename Payload>
Message message(JSONPullReader& in, const std::array<std::string_view, N>& caseNames,
                Payload&& payload) {
  std::optional<Message> result;
  in.object([&](std::string_view key) {
    const std::size_t index = position(caseNames, key);
    if (index == N) {
      in.skipValue();
      return;
    }
    if (result) throw Unreadable{};
    result.emplace(payload(in, index));
  });
  if (!result) throw Unreadable{};
  return std::move(*result);
}

AgentResponse responsePayload(JSONPullReader& in, std::size_t index) {
  switch (index) {
    case 0: return AgentResponse::value(unlabelledPayload(in, [&] { return text(in); }));
    case 1: return AgentResponse::items(unlabelledPayload(in, [&] { return summaries(in); }));
    case 2: return AgentResponse::item(unlabelledPayload(in, [&] { return detail(in); }));
    case 3: return AgentResponse::status(unlabelledPayload(in, [&] { return status(in); }));
    case 4: {
      static constexpr std::array<std::string_view, 2> keys = {"username", "password"};
      std::optional<std::string> username;
      std::optional<std::string> password;
      members(in, keys, [&](std::size_t i) { (i == 0 ? username : password) = optionalText(in); });
      return AgentResponse::credential(std::move(username), std::move(password));
    }
    case 5: emptyPayload(in); return AgentResponse::done();
    default:
      return AgentResponse::failure(unlabelledPayload(in, [&] {
        return message<AgentError>(in, errorCaseNames, refusalPayload);
      }));
  }
}

}  // namespace

std::optional<AgentResponse> decodeResponseDirectly(std::string_view bytes) {
  try {
    JSONPullReader in(bytes);
    AgentResponse response = message<AgentResponse>(in, responseCaseNames, responsePayload);
    in.end();
    return response;
  } catch (const Unreadable&) {
    return std::nullopt;
  }
}

}  // namespace morvessa
