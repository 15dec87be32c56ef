// Who is at the other end of a Unix-domain socket.
#pragma once

#include <optional>

#include <sys/types.h>

namespace xpc {

// The uid of the process that listens (or connected) at the other end, as the
// kernel recorded it; nothing when the socket cannot tell.
std::optional<uid_t> peerUid(int fd);

}  // namespace xpc
