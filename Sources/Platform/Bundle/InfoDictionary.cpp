#include "Bundle/InfoDictionary.hpp"

#include <plist/plist.h>

#include <limits>
#include <utility>

namespace bundle {

std::optional<InfoDictionary> InfoDictionary::fromBytes(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  if (plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    return std::nullopt;
  }
  return InfoDictionary(root);
}

InfoDictionary::InfoDictionary(InfoDictionary&& other) noexcept
    : root_(std::exchange(other.root_, nullptr)) {}

InfoDictionary& InfoDictionary::operator=(InfoDictionary&& other) noexcept {
  std::swap(root_, other.root_);
  return *this;
}

InfoDictionary::~InfoDictionary() {
  if (root_) plist_free(static_cast<plist_t>(root_));
}

std::size_t InfoDictionary::size() const { return plist_dict_get_size(static_cast<plist_t>(root_)); }

std::optional<std::string> InfoDictionary::text(std::string_view key) const {
  const std::string name(key);
  plist_t value = plist_dict_get_item(static_cast<plist_t>(root_), name.c_str());
  if (!value || plist_get_node_type(value) != PLIST_STRING) return std::nullopt;
  uint64_t length = 0;
  const char* bytes = plist_get_string_ptr(value, &length);
  if (!bytes) return std::string();
  return std::string(bytes, static_cast<std::size_t>(length));
}

}  // namespace bundle
