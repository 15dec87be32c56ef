// The statuses with which the parser ends the process on its own, and the
// error that ends it with a status of the command's choosing.
#pragma once

namespace argparse {

// An answer given (help, version, completion) or a command run to its end.
inline constexpr int successStatus = 0;
// An error reported with its text.
inline constexpr int errorStatus = 1;
// A parse or validation error, reported with the usage.
inline constexpr int usageStatus = 64;

// An error that ends the process with a given status and prints nothing more:
// whoever throws it has already said what there was to say.
struct ExitCode {
    int status;
};

}  // namespace argparse
