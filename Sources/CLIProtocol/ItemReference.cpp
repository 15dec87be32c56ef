#include "CLIProtocol/ItemReference.hpp"

#include <vector>

#include "Unicode/Unicode.hpp"

namespace morvessa::ItemReference {

namespace {

// "morvessa://" is eleven characters.
constexpr std::size_t prefixLength = 11;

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
  const std::vector<std::string_view> characters = unicode::graphemes(part);
  std::string bytes;
  bytes.reserve(part.size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (characters[i] != "%") {
      bytes += characters[i];
      continue;
    }
    if (i + 2 >= characters.size()) return std::nullopt;
    const int high = hexDigit(characters[i + 1]);
    const int low = hexDigit(characters[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (!unicode::isValidUTF8(bytes)) return std::nullopt;
  return bytes;
}

std::string decodedOrAsWritten(std::string_view part) {
  std::optional<std::string> decoded = percentDecoded(part);
  return decoded ? std::move(*decoded) : std::string(part);
}

}  // namespace

std::optional<Parsed> parse(std::string_view reference) {
  const std::string prefix = std::string(scheme) + "://";
  if (!unicode::hasCharacterPrefix(unicode::lowercased(reference), prefix)) return std::nullopt;

  // The rest keeps the letter case of the reference itself.
  const std::vector<std::string_view> characters = unicode::graphemes(reference);
  if (characters.size() < prefixLength) return std::nullopt;
  const std::size_t restStart = static_cast<std::size_t>(characters[prefixLength - 1].data() +
                                                         characters[prefixLength - 1].size() -
                                                         reference.data());

  // Only the last "/" divides; a "/" carrying a combining mark is another
  // character.
  std::size_t divider = characters.size();
  for (std::size_t i = characters.size(); i-- > prefixLength;) {
    if (characters[i] == "/") {
      divider = i;
      break;
    }
  }
  if (divider == characters.size()) return std::nullopt;

  const std::size_t dividerStart = static_cast<std::size_t>(characters[divider].data() - reference.data());
  Parsed parsed{decodedOrAsWritten(reference.substr(restStart, dividerStart - restStart)),
                decodedOrAsWritten(reference.substr(dividerStart + 1))};
  if (parsed.item.empty() || parsed.field.empty()) return std::nullopt;
  return parsed;
}

}  // namespace morvessa::ItemReference
