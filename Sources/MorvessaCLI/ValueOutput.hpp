// Output of one value read from the vault, for `read` and `get`.
#pragma once

#include <string>
#include <string_view>

namespace morvessa {

// Writes `value` exactly as it is to file descriptor 1 in one unbuffered
// block, followed by a line feed only when standard output is a terminal
// (so that `$(morvessa read …)` and pipes get the value's bytes alone).
void writeValue(std::string_view value);

}  // namespace morvessa
