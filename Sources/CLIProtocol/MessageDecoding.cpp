/*
 * Turns wire text back into AgentRequest, AgentResponse and AgentError values. Each reader opens
 * the top-level object, finds its single case member with singleCase, opens that member as the
 * payload object and switches on the case index, so the switch cases must follow the order of the
 * case-name arrays in MessageKeys.hpp. A reply first goes to the direct decoder; when that yields
 * nothing, the reply is parsed into a response tree whose read-ahead lists are passed down to
 * readList, so lists already read during parsing are not read again. Requests and refusals are
 * parsed whole and read with no read-ahead lists.
 */
#include <nlohmann/json.hpp>

#include "CLIProtocol/DirectDecoding.hpp"
#include "CLIProtocol/JSONReader.hpp"
#include "CLIProtocol/MessageCoding.hpp"
#include "CLIProtocol/MessageKeys.hpp"
#include "CLIProtocol/RecordDecoding.hpp"
#include "CLIProtocol/ResponseTree.hpp"
#include "CLIProtocol/WireJSON.hpp"

namespace morvessa {

namespace {

using nlohmann::json;

// The elements are read by readString. The records are taken from `lists` when the response tree
// has already read this array.
std::vector<std::string> readStrings(const json& value, const CodingPath& path, ReadAheadLists* lists) {
  return readList<std::string>(value, path, readString, lists);
}

// A missing or null "kind" gives nothing. Any other value must be a string that names a kind, or
// decodeItemKind fails at a path ending in "kind".
std::optional<ItemKind> optionalKind(const KeyedReader& payload, std::string_view key) {
  const json* value = payload.optional(key);
  if (!value) return std::nullopt;
  return decodeItemKind(*value, appended(payload.path(), key));
}

// The payload's "_0" member is required, so a missing or null member fails before any summary is
// read.
std::vector<ItemSummary> summaries(const KeyedReader& payload, ReadAheadLists* lists) {
  return readList<ItemSummary>(payload.required(unlabelledKey), appended(payload.path(), unlabelledKey),
                               decodeItemSummary, lists);
}

AgentRequest readRequest(const json& value, const CodingPath& path) {
  KeyedReader object(value, path);
  const std::size_t index = object.singleCase(requestCaseNames, "AgentRequest");
  // The payload must be an object for every case, including those without
  // payload, whose members are then ignored.
  KeyedReader payload = object.nested(requestCaseNames[index]);
  switch (index) {
    // "item" is read into a local first because the order in which C++ evaluates arguments is
    // unspecified. When both members are bad, the error reported is then always the one for
    // "item".
    case 0: {
      std::string item = payload.string("item");
      return AgentRequest::read(std::move(item), payload.string("field"));
    }
    case 1: {
      std::optional<std::string> search = payload.optionalString("search");
      return AgentRequest::list(std::move(search), optionalKind(payload, "kind"));
    }
    case 2: {
      std::string item = payload.string(unlabelledKey);
      return AgentRequest::item(std::move(item), payload.boolean("reveal"));
    }
    case 3: {
      std::string url = payload.string("url");
      return AgentRequest::credential(std::move(url), payload.optionalString("username"));
    }
    case 4: return AgentRequest::completeItems();
    case 5: return AgentRequest::status();
    // The default case is index 6, "lock", because singleCase only returns positions within
    // requestCaseNames.
    default: return AgentRequest::lock();
  }
}

// `lists`: what the response tree read ahead, or nullptr.
AgentError readError(const json& value, const CodingPath& path, ReadAheadLists* lists) {
  KeyedReader object(value, path);
  const std::size_t index = object.singleCase(errorCaseNames, "AgentError");
  KeyedReader payload = object.nested(errorCaseNames[index]);
  switch (index) {
    // Cases 0 to 2 carry no payload members, but nested has already required their payload to be
    // an object.
    case 0: return AgentError::loggedOut();
    case 1: return AgentError::biometricUnlockOff();
    case 2: return AgentError::cancelled();
    case 3: return AgentError::notFound(payload.string(unlabelledKey));
    case 4: return AgentError::ambiguous(summaries(payload, lists));
    case 5: {
      std::string field = payload.string(unlabelledKey);
      // "field" is read before "available" so that its failure is the one reported first.
      return AgentError::fieldNotFound(
          std::move(field),
          readStrings(payload.required("available"), appended(payload.path(), "available"), lists));
    }
    case 6: return AgentError::protectedItem(payload.string(unlabelledKey));
    case 7: return AgentError::passwordHidden(payload.string(unlabelledKey));
    // The default case is index 8, "failed".
    default: return AgentError::failed(payload.string(unlabelledKey));
  }
}

AgentResponse readResponse(const json& value, const CodingPath& path, ReadAheadLists* lists) {
  KeyedReader object(value, path);
  const std::size_t index = object.singleCase(responseCaseNames, "AgentResponse");
  KeyedReader payload = object.nested(responseCaseNames[index]);
  // This path is built once, for the cases that pass it down to the record readers.
  const CodingPath unlabelledPath = appended(payload.path(), unlabelledKey);
  switch (index) {
    case 0: return AgentResponse::value(payload.string(unlabelledKey));
    case 1: return AgentResponse::items(summaries(payload, lists));
    case 2: return AgentResponse::item(decodeItemDetail(payload.required(unlabelledKey), unlabelledPath, lists));
    case 3:
      return AgentResponse::status(decodeAgentStatus(payload.required(unlabelledKey), unlabelledPath));
    case 4: {
      std::optional<std::string> username = payload.optionalString("username");
      return AgentResponse::credential(std::move(username), payload.optionalString("password"));
    }
    case 5: return AgentResponse::done();
    // The default case is index 6, "failure". The nested refusal gets the same `lists`, so its
    // ambiguous summaries can be taken from what was read ahead.
    default: return AgentResponse::failure(readError(payload.required(unlabelledKey), unlabelledPath, lists));
  }
}

}  // namespace

AgentRequest decodeRequest(std::string_view bytes) { return readRequest(parseWireJSON(bytes), {}); }

AgentResponse decodeResponse(std::string_view bytes) {
  // When the direct decoder does not take the reply, it is read through the tree, which gives the
  // same answer or error.
  if (std::optional<AgentResponse> response = decodeResponseDirectly(bytes)) return std::move(*response);
  return decodeResponseByTree(bytes);
}

AgentResponse decodeTakenResponse(std::string&& bytes) {
  if (std::optional<AgentResponse> response = decodeResponseDirectly(bytes)) {
    // Swapping with an empty string releases the buffer itself, which clear() would not
    // necessarily do.
    std::string().swap(bytes);
    return std::move(*response);
  }
  ResponseTree tree = parseResponseTree(bytes);
  // The text is freed after parsing and before the records are read. From here on, only the tree
  // and its read-ahead records are held.
  std::string().swap(bytes);
  return readResponse(tree.document, {}, &tree.lists);
}

AgentResponse decodeResponseByTree(std::string_view bytes) {
  ResponseTree tree = parseResponseTree(bytes);
  return readResponse(tree.document, {}, &tree.lists);
}

AgentResponse decodeResponseByWholeTree(std::string_view bytes) {
  // With nullptr lists, every list is read from its array in the whole tree.
  return readResponse(parseWireJSON(bytes), {}, nullptr);
}

AgentError decodeError(std::string_view bytes) { return readError(parseWireJSON(bytes), {}, nullptr); }

}  // namespace morvessa
