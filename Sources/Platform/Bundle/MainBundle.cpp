#include "Bundle/MainBundle.hpp"

#include <optional>
#include <string_view>

// Defined by the executable that embeds its list; weak, so that programs
// without one (the tests) link and see none.
extern "C" {
extern const char bundle_info_plist_start[] __attribute__((weak));
extern const char bundle_info_plist_end[] __attribute__((weak));
}

namespace bundle {

const InfoDictionary* mainInfoDictionary() {
  static const std::optional<InfoDictionary> dictionary = []() -> std::optional<InfoDictionary> {
    if (!bundle_info_plist_start || !bundle_info_plist_end) return std::nullopt;
    return InfoDictionary::fromBytes(std::string_view(
        bundle_info_plist_start,
        static_cast<std::size_t>(bundle_info_plist_end - bundle_info_plist_start)));
  }();
  return dictionary ? &*dictionary : nullptr;
}

}  // namespace bundle
