#pragma once

#include <string_view>

namespace morvessa {

// Writes "morvessa: <message>\n" to standard error in one unbuffered write and
// ends the command with `status` (by throwing argparse::ExitCode, so that the
// entry point flushes standard output before the process exits).
[[noreturn]] void fail(std::string_view message, int status);

// Writes "morvessa: <message>\n" to standard error in one unbuffered write;
// on a terminal the message's control characters are shown, not obeyed.
void writeMessage(std::string_view message);

}  // namespace morvessa
