// The agent's listening socket at the service path, and the loop that hands
// each connection to its own thread.
#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

#include "Conversation.hpp"
#include "Detach.hpp"

namespace agent {

class SocketServer {
public:
    // Binds a socket beside `path`; it appears at `path` only once it listens,
    // so a client never finds a socket that refuses it.
    explicit SocketServer(std::string path);
    ~SocketServer();

    // Listens as we are, or in a child that has switched to `user` (root
    // only): the kernel then reports that user as the peer to clients. Moves
    // the socket into place, sends `ready`, and serves until the process is
    // told to stop. Returns a message when it cannot start.
    std::optional<std::string> serve(AgentContext& context, const std::optional<std::string>& user,
                                     ReadySignal& ready);

private:
    std::string path_;
    std::string bindPath_;
    int fd_ = -1;

    std::optional<std::string> moveIntoPlace();
    void acceptLoop(AgentContext& context);
    std::optional<std::string> serveAs(AgentContext& context, const std::string& user, ReadySignal& ready);
};

}  // namespace agent
