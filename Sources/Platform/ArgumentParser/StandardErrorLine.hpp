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

// The same for a message that may quote text from outside the tool (words of
// the command line, names from files, the agent's texts): on a terminal its
// control characters are shown in the visible escaped form instead of being
// obeyed. Allocates only when there is something to escape; when memory runs
// out for that, `prefix` and the out-of-memory sentence are written instead.
void reportErrorLine(std::string_view prefix, std::string_view text);

}  // namespace argparse
