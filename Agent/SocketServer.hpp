// The agent's listening socket at the service path, and the loop that hands
// each connection to its own thread.
#pragma once

#include <optional>
#include <string>

#include <sys/types.h>
#include <sys/un.h>

#include "Conversation.hpp"
#include "Detach.hpp"

namespace agent {

class SocketServer {
public:
    // Binds a socket beside `path`; it appears at `path` only once it listens,
    // so a client never finds a socket that refuses it, and never in place of
    // another agent's that answers (see SocketPlacement.hpp).
    explicit SocketServer(std::string path);
    ~SocketServer();

    // Listens as we are, or in a child that has switched to `user` (root
    // only): the kernel then reports that user as the peer to clients. Puts
    // the socket in place, sends `ready`, and serves until the process is
    // told to stop, and then removes the socket if the path still leads to it.
    // Returns a message when it cannot start.
    std::optional<std::string> serve(AgentContext& context, const std::optional<std::string>& user,
                                     ReadySignal& ready);

private:
    std::string path_;
    std::string bindPath_;
    int fd_ = -1;

    // Binds the socket and records which file it is, for the stop signal's
    // handler, which removes it from then on.
    std::optional<std::string> bindAndRecord(const sockaddr_un& address);
    void acceptLoop(AgentContext& context);
    std::optional<std::string> serveAs(AgentContext& context, const std::string& user, ReadySignal& ready);
};

}  // namespace agent
