// The declared option name closest to a misspelt one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace argparse {

// Levenshtein distance between two texts, counted in user-perceived characters.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidate with the smallest distance below 4 (the first on a tie).
std::optional<std::string> nearMatch(std::string_view typed, const std::vector<std::string>& candidates);

}  // namespace argparse
