// An information property list: the dictionary of named values (version
// strings, identifiers) that an executable carries about itself. Only text
// values are ever read; every other value is kept as "present, not a text".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bundle {

class InfoDictionary {
 public:
  struct Entry {
    std::string key;
    std::optional<std::string> text;  // nothing: a number, a list, a date, ...
  };

  InfoDictionary() = default;
  // A later entry with the same key replaces an earlier one.
  explicit InfoDictionary(std::vector<Entry> entries);

  // The number of entries.
  std::size_t size() const { return entries_.size(); }
  // The text under `key`; nothing when the key is missing or its value is
  // not a text.
  std::optional<std::string> text(std::string_view key) const;
  // Every entry, in the list's order.
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace bundle
