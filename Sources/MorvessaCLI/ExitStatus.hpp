// Every exit status of the tool, each with what it tells the caller. Once
// `run` has started its program, the status is that program's own; once
// `git-credential` has read its operation word, it is always success.
#pragma once

#include "ArgumentParser/ExitCode.hpp"

namespace morvessa::exitStatus {

// Done; also help, version and completion output.
inline constexpr int success = argparse::successStatus;
// The agent's own failure text, an unreadable env file, no ssh-agent socket,
// and any error that reaches the parser's report (a reply that doesn't decode).
inline constexpr int failure = argparse::errorStatus;
// No such item or field.
inline constexpr int notFound = 3;
// Several items have the name.
inline constexpr int ambiguous = 4;
// Nobody logged in, Touch ID unlock off, or cancelled.
inline constexpr int notAuthorized = 5;
// Command-line access off, or the agent not answering.
inline constexpr int agentUnreachable = 6;
// The item asks for the master password.
inline constexpr int masterPasswordOnly = 7;
// The organization hides the password.
inline constexpr int passwordHidden = 8;
// A usage or validation error; in `run`, a value that looks like a reference
// but isn't one.
inline constexpr int usage = argparse::usageStatus;
// `run` found its program but couldn't start it.
inline constexpr int cannotRun = 126;
// `run` found no program of that name.
inline constexpr int programNotFound = 127;

}  // namespace morvessa::exitStatus
