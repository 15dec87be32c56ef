// One line of a message on standard error, written so that it can still be
// written when memory has run out.
#pragma once

#include <string_view>

namespace argparse {

// The sentence reported when memory runs out: "Error: " and this, or a
// command's own prefix and this.
inline constexpr std::string_view outOfMemoryText = "Out of memory.";

// Writes `prefix`, `text` and a line feed to standard error in one unbuffered
// write, allocating nothing.
void writeErrorLine(std::string_view prefix, std::string_view text);

}  // namespace argparse
