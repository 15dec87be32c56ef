// A 128-bit item identifier. Its text form is the standard 36-character one
// (8-4-4-4-12 hexadecimal digits), read in either letter case and written in
// upper case.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvessa {

struct UUID {
  std::array<std::uint8_t, 16> bytes{};

  // The identifier written as `text`, or nothing when `text` is not exactly
  // the 36-character form.
  static std::optional<UUID> fromString(std::string_view text);

  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  std::string uuidString() const;

  bool operator==(const UUID&) const = default;
};

}  // namespace morvessa
