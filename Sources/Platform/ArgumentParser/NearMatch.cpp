/*
 * Finds the candidate closest to a misspelt word by edit distance counted over grapheme clusters,
 * so a character of several bytes costs one edit; nearMatch computes the distance to each
 * candidate in turn.
 */
#include "ArgumentParser/NearMatch.hpp"

#include <algorithm>

#include "Unicode/Unicode.hpp"

namespace argparse {

std::size_t editDistance(std::string_view a, std::string_view b) {
    const std::vector<std::string_view> x = unicode::graphemes(a), y = unicode::graphemes(b);
    // A single row of the distance table, updated in place. row[j] starts as j, the cost of
    // building the first j characters of y from nothing.
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        // diagonal carries the previous row's value at j-1, which the inner loop would otherwise
        // have already overwritten.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

std::optional<std::string> nearMatch(std::string_view typed, const std::vector<std::string>& candidates) {
    std::optional<std::string> best;
    // Starting at 4 means only distances 0 to 3 can qualify. The strict < keeps the first
    // candidate when two are equally close.
    std::size_t bestDistance = 4;
    for (const std::string& candidate : candidates) {
        std::size_t d = editDistance(typed, candidate);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

}  // namespace argparse
