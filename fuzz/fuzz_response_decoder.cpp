// Arbitrary bytes as an agent's reply: reading ends in an answer or a
// DecodingError, and an answer that reads is written and read back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "CLIProtocol/MessageCoding.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<morvessa::AgentResponse> first;
  try {
    first = morvessa::decodeResponse(bytes);
  } catch (const morvessa::DecodingError&) {
    return 0;
  }
  // Reading from a text that is handed over gives the same answer.
  if (!(morvessa::decodeTakenResponse(std::string(bytes)) == *first)) std::abort();
  const std::string written = morvessa::encode(*first);
  const morvessa::AgentResponse second = morvessa::decodeResponse(written);
  if (!(second == *first)) std::abort();
  if (morvessa::encode(second) != written) std::abort();
  return 0;
}
