/*
 * Texts compare by canonical Unicode equivalence; the optional and list forms check presence or
 * length first, then defer to sameText.
 */
#include "CLIProtocol/TextEquality.hpp"

#include "Unicode/Unicode.hpp"

namespace morvessa {

bool sameText(std::string_view a, std::string_view b) { return unicode::canonicallyEqual(a, b); }

bool sameOptionalText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  // Two absent texts count as equal; two present texts are compared by sameText.
  return !a || sameText(*a, *b);
}

bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!sameText(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace morvessa
