// Equality of the texts that the agent contract carries: whole-text,
// case-sensitive, with canonically equivalent Unicode sequences counting as
// equal. Texts that are not well-formed UTF-8 are equal only when their bytes
// are. An absent optional text never equals a present one, not even "".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvessa {

bool sameText(std::string_view a, std::string_view b);
bool sameOptionalText(const std::optional<std::string>& a, const std::optional<std::string>& b);
// Same length, and equal texts position by position.
bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace morvessa
