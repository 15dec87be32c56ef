#include "CLIProtocol/ResponseTree.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "CLIProtocol/MessageKeys.hpp"
#include "CLIProtocol/RecordDecoding.hpp"
#include "CLIProtocol/WireJSON.hpp"

namespace morvessa {

namespace {

using nlohmann::json;

// What the decoder reads of a value, by where the value stands.
enum class Place : std::uint8_t {
  unread,           // nothing: the value is not kept
  typeOnly,         // its type, and its value if it is no container
  response,         // an AgentResponse object
  responsePayload,  // the payload object of the response case `caseIndex`
  error,            // an AgentError object
  errorPayload,     // the payload object of the refusal case `caseIndex`
  detail,
  summary,
  field,
  status,
  summaries,  // lists read element by element until one fails
  fields,
  texts,
};

bool isAnyOf(std::string_view key, std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys) {
    if (k == key) return true;
  }
  return false;
}

// The place of the member `key` of a message object whose cases are `names`:
// the payload of the case it names, which `caseIndex` receives, or unread.
template <std::size_t N>
Place caseMember(const std::array<std::string_view, N>& names, std::string_view key, std::uint8_t& caseIndex,
                 Place payload) {
  const std::size_t i = position(names, key);
  caseIndex = static_cast<std::uint8_t>(i);
  return i < N ? payload : Place::unread;
}

// The place of the member `key` of an object at `place`; `caseIndex` is the
// object's own case, and receives the member's.
Place memberPlace(Place place, std::uint8_t& caseIndex, std::string_view key) {
  const bool unlabelled = key == unlabelledKey;
  switch (place) {
    case Place::response: return caseMember(responseCaseNames, key, caseIndex, Place::responsePayload);
    case Place::responsePayload:
      switch (caseIndex) {
        case 0: return unlabelled ? Place::typeOnly : Place::unread;
        case 1: return unlabelled ? Place::summaries : Place::unread;
        case 2: return unlabelled ? Place::detail : Place::unread;
        case 3: return unlabelled ? Place::status : Place::unread;
        case 4: return isAnyOf(key, {"username", "password"}) ? Place::typeOnly : Place::unread;
        case 5: return Place::unread;
        default: return unlabelled ? Place::error : Place::unread;
      }
    case Place::error: return caseMember(errorCaseNames, key, caseIndex, Place::errorPayload);
    case Place::errorPayload:
      switch (caseIndex) {
        case 0:
        case 1:
        case 2: return Place::unread;
        case 4: return unlabelled ? Place::summaries : Place::unread;
        case 5:
          if (key == "available") return Place::texts;
          return unlabelled ? Place::typeOnly : Place::unread;
        default: return unlabelled ? Place::typeOnly : Place::unread;
      }
    case Place::detail:
      if (key == "summary") return Place::summary;
      return key == "fields" ? Place::fields : Place::unread;
    case Place::summary:
      return isAnyOf(key, {"id", "name", "kind", "username"}) ? Place::typeOnly : Place::unread;
    case Place::field: return isAnyOf(key, {"name", "value", "isSecret"}) ? Place::typeOnly : Place::unread;
    case Place::status:
      return isAnyOf(key, {"account", "authorizedUntil", "sshAuthSock"}) ? Place::typeOnly : Place::unread;
    default: return Place::unread;  // an object where no object is read
  }
}

bool isList(Place place) { return place == Place::summaries || place == Place::fields || place == Place::texts; }

// The place of the elements of an array at `place`.
Place elementPlace(Place place) {
  switch (place) {
    case Place::summaries: return Place::summary;
    case Place::fields: return Place::field;
    case Place::texts: return Place::typeOnly;
    default: return Place::unread;  // an array where no array is read
  }
}

// Builds the tree through nlohmann's SAX interface, which checks the text
// exactly as its tree parser does.
class ResponseTreeBuilder {
 public:
  ResponseTree tree;

  bool null() { return scalar(nullptr); }
  bool boolean(bool value) { return scalar(value); }
  bool number_integer(json::number_integer_t value) { return scalar(value); }
  bool number_unsigned(json::number_unsigned_t value) { return scalar(value); }
  bool number_float(json::number_float_t value, const std::string&) { return scalar(value); }
  bool string(std::string& value) { return scalar(std::move(value)); }
  bool binary(json::binary_t&) { return false; }  // JSON text has none

  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& key) {
    Frame& object = frames_.back();
    object.slot = nullptr;
    if (!object.node) return true;
    std::uint8_t caseIndex = object.caseIndex;
    const Place place = memberPlace(object.place, caseIndex, key);
    if (place == Place::unread) return true;
    // The last of two members with one key is the one kept, as in the tree
    // parser.
    object.slot = &(*object.node)[key];
    object.next = place;
    object.nextCase = caseIndex;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

 private:
  struct Frame {
    json* node;  // nullptr when not kept
    Place place;
    std::uint8_t caseIndex;
    // Objects: where the value of the current member goes (nullptr: not
    // kept), and its place and case.
    json* slot = nullptr;
    Place next = Place::unread;
    std::uint8_t nextCase = 0;
    // Lists read in order: the records read so far, and whether an element
    // did not read, so that no later one is read.
    ReadAheadList* readAhead = nullptr;
    bool stopped = false;
  };

  // Where the next value goes, or nullptr; its place and case.
  json* slot(Place& place, std::uint8_t& caseIndex) {
    caseIndex = 0;
    if (frames_.empty()) {
      place = Place::response;
      return &tree.document;
    }
    Frame& parent = frames_.back();
    if (!parent.node) return nullptr;
    if (parent.node->is_object()) {
      json* const slot = parent.slot;
      parent.slot = nullptr;
      place = parent.next;
      caseIndex = parent.nextCase;
      return slot;
    }
    place = parent.stopped ? Place::unread : elementPlace(parent.place);
    if (place == Place::unread) return nullptr;
    parent.node->push_back(nullptr);
    return &parent.node->back();
  }

  bool scalar(json value) {
    Place place;
    std::uint8_t caseIndex;
    if (json* const target = slot(place, caseIndex)) {
      *target = std::move(value);
      elementDone();
    }
    return true;
  }

  bool open(json::value_t type) {
    Place place = Place::unread;
    std::uint8_t caseIndex = 0;
    json* const target = slot(place, caseIndex);
    if (target) *target = json(type);
    // A container where the other kind is read is read for its type only.
    const bool contentsRead = (type == json::value_t::array) == isList(place);
    frames_.push_back({target, target && contentsRead ? place : Place::typeOnly, caseIndex});
    if (target && contentsRead && isList(place)) {
      // A list kept in this place before (a member given twice) is gone.
      ReadAheadList& list = tree.lists[target];
      if (place == Place::summaries) list.emplace<std::deque<ItemSummary>>();
      if (place == Place::fields) list.emplace<std::deque<ItemField>>();
      if (place == Place::texts) list.emplace<std::deque<std::string>>();
      frames_.back().readAhead = &list;
    }
    return true;
  }

  bool close() {
    const bool kept = frames_.back().node != nullptr;
    frames_.pop_back();
    if (kept) elementDone();
    return true;
  }

  // After a value was kept: when it is an element of a list read in order,
  // its record goes to the list's records and the element leaves the tree;
  // an element that does not read stays, and the list stops there.
  void elementDone() {
    if (frames_.empty()) return;
    Frame& list = frames_.back();
    if (!list.readAhead || list.stopped) return;
    json::array_t& elements = list.node->get_ref<json::array_t&>();
    try {
      if (auto* summaries = std::get_if<std::deque<ItemSummary>>(list.readAhead)) {
        summaries->push_back(decodeItemSummary(elements.back(), {}));
      } else if (auto* fields = std::get_if<std::deque<ItemField>>(list.readAhead)) {
        fields->push_back(decodeItemField(elements.back(), {}));
      } else {
        std::get<std::deque<std::string>>(*list.readAhead).push_back(readString(elements.back(), {}));
      }
      elements.pop_back();
    } catch (const DecodingError&) {
      list.stopped = true;
    }
  }

  std::vector<Frame> frames_;
};

}  // namespace

ResponseTree parseResponseTree(std::string_view bytes) {
  if (refusedBeforeParsing(bytes)) throwNotWireJSON();
  ResponseTreeBuilder builder;
  if (!json::sax_parse(bytes, &builder)) throwNotWireJSON();
  return std::move(builder.tree);
}

}  // namespace morvessa
