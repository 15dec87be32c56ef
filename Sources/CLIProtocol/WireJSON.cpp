#include "CLIProtocol/WireJSON.hpp"

#include "CLIProtocol/DecodingError.hpp"

namespace morvessa {

namespace {

// No message nests more than a few levels. Each level of a tree costs tens of
// bytes for one byte of text, so a text of nothing but brackets would take
// tens of times its size; deeper text is refused before a tree is built.
constexpr std::size_t maximumNesting = 512;

// True when the arrays and objects of `bytes` nest deeper than `limit`. Exact
// for well-formed JSON; any answer will do for text that is not JSON, which
// is refused either way.
bool nestsDeeperThan(std::string_view bytes, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

bool refusedBeforeParsing(std::string_view bytes) {
  // nlohmann's parser keeps its own stack (no recursion per nesting level)
  // and refuses ill-formed UTF-8 and numbers that overflow a double. It
  // takes a NUL byte for the end of the input, though, and would ignore
  // whatever follows; JSON text never holds one, so refuse it outright.
  return bytes.find('\0') != std::string_view::npos || nestsDeeperThan(bytes, maximumNesting);
}

void throwNotWireJSON() {
  throw DecodingError(DecodingError::Kind::dataCorrupted, "JSON", {}, "The given data was not valid JSON.");
}

nlohmann::json parseWireJSON(std::string_view bytes) {
  if (refusedBeforeParsing(bytes)) throwNotWireJSON();
  nlohmann::json document = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) throwNotWireJSON();
  return document;
}

std::string writeWireJSON(const nlohmann::json& document) {
  const std::string compact = document.dump();
  // In compact output a "/" can only stand inside a string (keys included),
  // and no UTF-8 sequence contains the byte 0x2F, so every one is escaped.
  std::string text;
  text.reserve(compact.size() + 8);
  for (char c : compact) {
    if (c == '/') text += '\\';
    text += c;
  }
  return text;
}

}  // namespace morvessa
