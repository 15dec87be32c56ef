// Putting the agent's listening socket at the service path and taking it
// away at exit, without ever touching another agent's socket: a second agent
// in the same runtime folder is refused while the first answers there, and
// an agent whose path now leads to a newer socket leaves that one alone.
#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace agent {

// Which file a path names. The agent records its socket's right after
// binding, so that at exit it can tell whether the path still leads to it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What `path` itself names now (a symbolic link is not followed); nullopt
// when nothing is there. Async-signal-safe.
std::optional<FileIdentity> identityOf(const char* path) noexcept;

// Gives the listening socket bound at `boundPath` the name `path` as well,
// then drops `boundPath` (also when it fails). A socket at `path` that nobody
// answers on, left by an agent that was killed, is replaced; one that answers
// is left as it is, and so is anything that is no socket. Returns the reason
// when the socket could not be placed.
std::optional<std::string> placeSocket(const std::string& boundPath, const std::string& path);

// Removes `path` only while it still names `ours`. Async-signal-safe.
void removeIfStillOurs(const char* path, FileIdentity ours) noexcept;

}  // namespace agent
