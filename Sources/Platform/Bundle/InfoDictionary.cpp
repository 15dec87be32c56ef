/*
 * Keeps property-list entries in list order with one entry per key: the constructor collapses
 * duplicate keys, and text looks a key up linearly.
 */
#include "Bundle/InfoDictionary.hpp"

#include <algorithm>
#include <utility>

namespace bundle {

InfoDictionary::InfoDictionary(std::vector<Entry> entries) {
  for (Entry& entry : entries) {
    auto same = std::find_if(entries_.begin(), entries_.end(),
                             [&](const Entry& kept) { return kept.key == entry.key; });
    // A duplicate keeps the first entry's position but takes the last value: entries a, b, a' give
    // a', b.
    if (same != entries_.end()) {
      *same = std::move(entry);
    } else {
      entries_.push_back(std::move(entry));
    }
  }
}

std::optional<std::string> InfoDictionary::text(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.key == key) return entry.text;
  }
  return std::nullopt;
}

}  // namespace bundle
