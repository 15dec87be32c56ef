/*
 * Builds the executable's dictionary once from the compiled entry table, copying each key and text
 * into owned strings.
 */
#include "Bundle/MainBundle.hpp"

#include <optional>
#include <vector>

#include "Bundle/CompiledInfoPlist.hpp"

// Defined by the executable that embeds its list; weak, so that programs
// without one see none.
#pragma weak bundle_info_entries
#pragma weak bundle_info_entry_count

namespace bundle {

const InfoDictionary* mainInfoDictionary() {
  static const std::optional<InfoDictionary> dictionary = []() -> std::optional<InfoDictionary> {
    // Under weak linkage an undefined symbol has a null address, so an executable without an
    // embedded list yields nullptr instead of reading them.
    if (!&bundle_info_entry_count || !bundle_info_entries) return std::nullopt;
    std::vector<InfoDictionary::Entry> entries;
    entries.reserve(bundle_info_entry_count);
    for (std::size_t i = 0; i < bundle_info_entry_count; ++i) {
      const CompiledInfoEntry& entry = bundle_info_entries[i];
      std::optional<std::string> text;
      // A null text pointer stays an empty optional, marking a non-text value. The stored lengths
      // keep embedded zero bytes.
      if (entry.text) text.emplace(entry.text, entry.textLength);
      entries.push_back({std::string(entry.key, entry.keyLength), std::move(text)});
    }
    return InfoDictionary(std::move(entries));
  }();
  return dictionary ? &*dictionary : nullptr;
}

}  // namespace bundle
