/*
 * Parses property-list bytes with libplist and turns a top-level dictionary into an
 * InfoDictionary, keeping each key and, for string values only, their text.
 */
#include "Bundle/PropertyListReader.hpp"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace bundle {

namespace {

struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

std::optional<std::string> textValue(plist_t value) {
  if (!value || plist_get_node_type(value) != PLIST_STRING) return std::nullopt;
  uint64_t length = 0;
  const char* bytes = plist_get_string_ptr(value, &length);
  // A string node that gives no bytes pointer counts as an empty text, not as a non-text.
  if (!bytes) return std::string();
  return std::string(bytes, static_cast<std::size_t>(length));
}

}  // namespace

std::optional<InfoDictionary> infoDictionaryFromPropertyList(std::string_view bytes) {
  // Empty input is refused, and so is input too long for the 32-bit length that plist_from_memory
  // takes.
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
  // Owning the root from here frees the parsed tree on every return below.
  std::unique_ptr<void, PlistFree> root(parsed);
  if (!root || plist_get_node_type(parsed) != PLIST_DICT) return std::nullopt;

  std::vector<InfoDictionary::Entry> entries;
  plist_dict_iter iterator = nullptr;
  plist_dict_new_iter(parsed, &iterator);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(parsed, iterator, &key, &value);
    // A null key ends the walk. Each key is copied into its entry, then released with free.
    if (!key) break;
    entries.push_back({key, textValue(value)});
    std::free(key);
  }
  std::free(iterator);
  return InfoDictionary(std::move(entries));
}

}  // namespace bundle
