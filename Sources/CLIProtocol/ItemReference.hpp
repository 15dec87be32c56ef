// References "morvessa://<item>/<field>" that name one value in the vault.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvessa::ItemReference {

// The scheme, without "://".
inline constexpr std::string_view scheme = "morvessa";

struct Parsed {
  std::string item;
  std::string field;
  bool operator==(const Parsed&) const = default;
};

// True when `text` begins with the scheme and "://": the scheme's letters in
// any case, every character whole ("morvessa://" followed by a combining mark
// ends in a "/" carrying that mark, which is no "/"). Nothing may stand before
// the scheme. Every reference passes; the rest of the text is not looked at.
bool hasScheme(std::string_view text);

// The item and field of `reference`, both non-empty, or nothing. The scheme
// matches in any letter case; the last "/" (a whole character) divides item
// from field; each part is percent-decoded when it decodes to valid UTF-8
// and used as written otherwise.
std::optional<Parsed> parse(std::string_view reference);

}  // namespace morvessa::ItemReference
