// An information property list: the dictionary of named values (version
// strings, identifiers) that an executable carries about itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bundle {

class InfoDictionary {
 public:
  // The dictionary in `bytes`, an XML or binary property list; nothing when
  // the bytes do not parse or their top value is not a dictionary.
  static std::optional<InfoDictionary> fromBytes(std::string_view bytes);

  InfoDictionary(InfoDictionary&& other) noexcept;
  InfoDictionary& operator=(InfoDictionary&& other) noexcept;
  InfoDictionary(const InfoDictionary&) = delete;
  InfoDictionary& operator=(const InfoDictionary&) = delete;
  ~InfoDictionary();

  // The number of entries.
  std::size_t size() const;
  // The text under `key`; nothing when the key is missing or its value is
  // not a text (a number, a list, a date, ...).
  std::optional<std::string> text(std::string_view key) const;

 private:
  explicit InfoDictionary(void* root) : root_(root) {}
  void* root_;  // plist_t, owned
};

}  // namespace bundle
