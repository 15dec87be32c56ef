/*
 * Builds each DecodingError's what() text from its kind, coding path and description, so a thrown
 * error reads as one line while its parts stay in separate fields.
 */
#include "CLIProtocol/DecodingError.hpp"

namespace morvessa {

namespace {

std::string whatText(DecodingError::Kind kind, const std::vector<std::string>& path,
                     const std::string& description) {
  static constexpr const char* kindNames[] = {"typeMismatch", "keyNotFound", "valueNotFound",
                                              "dataCorrupted"};
  // Indexes by the enumerator's position, so kindNames must follow Kind's order. Example:
  // keyNotFound with path {"a","Index 0"} gives "keyNotFound at a.Index 0: …"; an empty path gives
  // "top level".
  std::string text = kindNames[static_cast<int>(kind)];
  text += " at ";
  if (path.empty()) text += "top level";
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) text += '.';
    text += path[i];
  }
  text += ": ";
  text += description;
  return text;
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::string type, std::vector<std::string> codingPath,
                             std::string description)
    : std::runtime_error(whatText(kind, codingPath, description)),
      kind_(kind),
      type_(std::move(type)),
      codingPath_(std::move(codingPath)),
      description_(std::move(description)) {}

}  // namespace morvessa
