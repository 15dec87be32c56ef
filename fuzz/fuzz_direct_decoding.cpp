// Arbitrary bytes as an agent's reply, read straight from the bytes and by
// the tree decoder: whenever the direct reader gives an answer, the tree
// decoder gives the same records byte for byte; and decodeResponse, which
// tries the direct reader first, always ends as the tree decoder does, with
// the same answer or the same error. The tree decoder's tree of what it
// reads agrees with the whole text's tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "CLIProtocol/DirectDecoding.hpp"
#include "CLIProtocol/MessageCoding.hpp"

namespace {

// The answer's wire text, or the error's every part, as one text.
template <typename Read>
std::string outcome(Read read) {
  try {
    return "answer " + morvessa::encode(read());
  } catch (const morvessa::DecodingError& error) {
    std::string text = "error " + std::to_string(static_cast<int>(error.kind())) + ' ' + error.type();
    for (const std::string& key : error.codingPath()) text += '\0' + key;
    return text + '\0' + error.description();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string byTree = outcome([&] { return morvessa::decodeResponseByTree(bytes); });
  if (outcome([&] { return morvessa::decodeResponseByWholeTree(bytes); }) != byTree) std::abort();
  if (const std::optional<morvessa::AgentResponse> direct = morvessa::decodeResponseDirectly(bytes)) {
    if (byTree != "answer " + morvessa::encode(*direct)) std::abort();
  }
  if (outcome([&] { return morvessa::decodeResponse(bytes); }) != byTree) std::abort();
  if (outcome([&] { return morvessa::decodeTakenResponse(std::string(bytes)); }) != byTree) std::abort();
  return 0;
}
