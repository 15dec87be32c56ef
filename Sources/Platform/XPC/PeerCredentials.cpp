/*
 * Asks the kernel through SO_PEERCRED for the peer's uid, treating a failed or short answer as
 * unknown.
 */
#include "XPC/PeerCredentials.hpp"

#include <sys/socket.h>

namespace xpc {

std::optional<uid_t> peerUid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return std::nullopt;
    }
    return credentials.uid;
}

}  // namespace xpc
