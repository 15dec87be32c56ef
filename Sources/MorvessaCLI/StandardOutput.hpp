// Standard output of the commands. Text goes through the buffered stdio stream
// line by line; a value read from the vault goes to file descriptor 1 directly
// in one block, so that no copy of it lingers in a buffer.
//
// A failed write (a closed descriptor, or a reader that went away while
// SIGPIPE is ignored) is an error thrown as std::system_error, so that the
// command ends with status 1 instead of claiming success. With SIGPIPE at its
// default, a reader that went away ends the process quietly, as for any filter.
#pragma once

#include <string_view>

namespace morvessa {

// Appends `text` to the buffered standard output.
void print(std::string_view text);

// Flushes the buffered standard output; throws if any write of it failed.
void finishOutput();

// Writes `bytes` to file descriptor 1, all of them, unbuffered.
void writeUnbuffered(std::string_view bytes);

}  // namespace morvessa
