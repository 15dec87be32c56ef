#include "CLIProtocol/ItemReference.hpp"

#include "Unicode/Unicode.hpp"

namespace morvessa::ItemReference {

namespace {

// The scheme and "://", as every reference begins, in lower case.
constexpr std::string_view prefix = "morvessa://";
static_assert(prefix.starts_with(scheme) && prefix.size() == scheme.size() + 3);
constexpr std::size_t prefixLength = prefix.size();

int hexDigit(std::string_view character) {
  if (character.size() != 1) return -1;
  const char c = character[0];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `part` with each "%" and two hexadecimal digits replaced by that byte, or
// nothing when a "%" lacks its two digits or the bytes are not UTF-8. Works
// on whole characters: a digit that carries a combining mark is no digit.
std::optional<std::string> percentDecoded(std::string_view part) {
  unicode::GraphemeCursor characters(part);
  std::string bytes;
  bytes.reserve(part.size());
  for (std::string_view character = characters.next(); !character.empty(); character = characters.next()) {
    if (character != "%") {
      bytes += character;
      continue;
    }
    const int high = hexDigit(characters.next());
    const int low = hexDigit(characters.next());
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  if (!unicode::isValidUTF8(bytes)) return std::nullopt;
  return bytes;
}

std::string decodedOrAsWritten(std::string_view part) {
  std::optional<std::string> decoded = percentDecoded(part);
  return decoded ? std::move(*decoded) : std::string(part);
}

}  // namespace

bool hasScheme(std::string_view text) {
  // Only the first characters can match the prefix, and lower-casing maps
  // each scalar on its own: a few scalars more than the prefix has settle
  // where its last character ends, and a long text is not copied whole.
  const std::string_view start = unicode::scalarPrefix(text, prefixLength + 16).value_or(text);
  return unicode::hasCharacterPrefix(unicode::lowercased(start), prefix);
}

std::optional<Parsed> parse(std::string_view reference) {
  if (!hasScheme(reference)) return std::nullopt;

  // The rest keeps the letter case of the reference itself. Characters are
  // walked one at a time, without a list of them.
  std::size_t restStart = 0;
  std::size_t dividerStart = std::string_view::npos;
  {
    unicode::GraphemeCursor characters(reference);
    for (std::size_t i = 0; i < prefixLength; ++i) {
      if (characters.next().empty()) return std::nullopt;
    }
    restStart = characters.position();
    // Only the last "/" divides; a "/" carrying a combining mark is another
    // character.
    for (std::string_view character = characters.next(); !character.empty(); character = characters.next()) {
      if (character == "/") dividerStart = static_cast<std::size_t>(character.data() - reference.data());
    }
  }
  if (dividerStart == std::string_view::npos) return std::nullopt;

  Parsed parsed{decodedOrAsWritten(reference.substr(restStart, dividerStart - restStart)),
                decodedOrAsWritten(reference.substr(dividerStart + 1))};
  if (parsed.item.empty() || parsed.field.empty()) return std::nullopt;
  return parsed;
}

}  // namespace morvessa::ItemReference
