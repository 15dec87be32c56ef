/*
 * Reads and writes the 36-character identifier text. fromString checks the length and dash
 * positions, then maps each digit pair through a lookup table, while uuidString writes upper-case
 * digits with a dash before bytes 4, 6, 8 and 10.
 */
#include "CLIProtocol/UUID.hpp"

namespace morvessa {

namespace {

// Each byte's hexadecimal value, or invalidDigit.
constexpr std::uint8_t invalidDigit = 0x80;
// Every byte that is not a hexadecimal digit maps to invalidDigit, whose 0x80 bit no digit value
// from 0 to 15 has.
constexpr std::array<std::uint8_t, 256> hexValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(invalidDigit);
  for (int c = 0; c < 10; ++c) values['0' + c] = static_cast<std::uint8_t>(c);
  for (int c = 0; c < 6; ++c) {
    values['a' + c] = static_cast<std::uint8_t>(10 + c);
    values['A' + c] = static_cast<std::uint8_t>(10 + c);
  }
  return values;
}();

// Where the two digits of each byte stand in the text; dashes at 8, 13, 18, 23.
constexpr std::array<std::uint8_t, 16> digitOffsets = {0,  2,  4,  6,  9,  11, 14, 16,
                                                        19, 21, 24, 26, 28, 30, 32, 34};

}  // namespace

std::optional<UUID> UUID::fromString(std::string_view text) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return std::nullopt;
  }
  std::array<std::uint8_t, 16> bytes;
  unsigned invalid = 0;
  for (std::size_t i = 0; i < digitOffsets.size(); ++i) {
    // The cast keeps bytes above 0x7F from indexing the table with a negative value.
    const unsigned high = hexValues[static_cast<unsigned char>(text[digitOffsets[i]])];
    const unsigned low = hexValues[static_cast<unsigned char>(text[digitOffsets[i] + 1])];
    // ORing every digit value lets one check after the loop reject any bad digit: for example 'g'
    // gives 0x80, which stays set in invalid.
    invalid |= high | low;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  if (invalid & invalidDigit) return std::nullopt;
  return UUID{bytes};
}

std::string UUID::uuidString() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0xF];
  }
  return text;
}

}  // namespace morvessa
