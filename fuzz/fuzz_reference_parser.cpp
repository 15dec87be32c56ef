// Arbitrary text as a reference: the parser answers nothing or two non-empty
// parts, valid UTF-8 whenever the reference is, and the same answer twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "CLIProtocol/ItemReference.hpp"
#include "Unicode/Unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reference(reinterpret_cast<const char*>(data), size);
  const auto parsed = morvessa::ItemReference::parse(reference);
  if (parsed != morvessa::ItemReference::parse(reference)) std::abort();
  if (!parsed) return 0;
  if (parsed->item.empty() || parsed->field.empty()) std::abort();
  if (unicode::isValidUTF8(reference) &&
      (!unicode::isValidUTF8(parsed->item) || !unicode::isValidUTF8(parsed->field))) {
    std::abort();
  }
  return 0;
}
