#include "CLIProtocol/WireJSON.hpp"

#include "CLIProtocol/DecodingError.hpp"

namespace morvessa {

nlohmann::json parseWireJSON(std::string_view bytes) {
  // nlohmann's parser keeps its own stack (no recursion per nesting level)
  // and refuses ill-formed UTF-8 and numbers that overflow a double. It
  // takes a NUL byte for the end of the input, though, and would ignore
  // whatever follows; JSON text never holds one, so refuse it outright.
  const bool hasNul = bytes.find('\0') != std::string_view::npos;
  nlohmann::json document =
      hasNul ? nlohmann::json(nlohmann::json::value_t::discarded)
             : nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, "JSON", {},
                        "The given data was not valid JSON.");
  }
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
