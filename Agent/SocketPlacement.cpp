#include "SocketPlacement.hpp"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "ListenFailure.hpp"

namespace agent {

namespace {

enum class Occupant { answers, nobodyAnswers, gone, failed };

// Whether an agent answers at `path`. The connection is not kept: the agent
// there sees a client that leaves before its call. Without waiting: an agent
// whose queue of connections is full is busy, not gone.
Occupant probe(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);  // the caller bound a longer name
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Occupant::failed;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(fd);
    errno = error;
    if (result == 0 || error == EAGAIN || error == EINPROGRESS) return Occupant::answers;
    if (error == ECONNREFUSED) return Occupant::nobodyAnswers;
    if (error == ENOENT) return Occupant::gone;
    return Occupant::failed;
}

std::optional<std::string> linkInPlace(const std::string& boundPath, const std::string& path) {
    // link() never replaces what is there, unlike rename(). Each round that
    // finds the path taken looks at what took it; a few rounds are enough,
    // since only another agent starting or ending at the same moment makes
    // one more round needed.
    for (int round = 0; round < 8; ++round) {
        if (::link(boundPath.c_str(), path.c_str()) == 0) return std::nullopt;
        if (errno != EEXIST) return cannotListen(path, errno);
        struct stat there {};
        if (::lstat(path.c_str(), &there) != 0) continue;
        if (!S_ISSOCK(there.st_mode)) return cannotListen(path, "something other than a socket is there");
        switch (probe(path)) {
            case Occupant::answers:
                return "another agent answers at " + path;
            case Occupant::nobodyAnswers:
                // Only the socket that was probed: another agent may have
                // put its own there since. The moment between this check
                // and the unlink is the one gap that remains.
                if (identityOf(path.c_str()) == FileIdentity{there.st_dev, there.st_ino}) ::unlink(path.c_str());
                continue;
            case Occupant::gone:
                continue;
            case Occupant::failed:
                return cannotListen(path, errno);
        }
    }
    return cannotListen(path, "other agents keep starting and ending there");
}

}  // namespace

std::optional<FileIdentity> identityOf(const char* path) noexcept {
    struct stat status {};
    if (::lstat(path, &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<std::string> placeSocket(const std::string& boundPath, const std::string& path) {
    std::optional<std::string> failure = linkInPlace(boundPath, path);
    ::unlink(boundPath.c_str());
    return failure;
}

void removeIfStillOurs(const char* path, FileIdentity ours) noexcept {
    if (identityOf(path) == ours) ::unlink(path);
}

}  // namespace agent
