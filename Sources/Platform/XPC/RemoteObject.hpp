// The pieces that a remote proxy is made of: the errors a connection reports,
// the messenger that carries one call to the peer, and the interface that
// turns a messenger into an object speaking a given protocol.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace xpc {

// Bytes as they travel over a connection.
using Data = std::string;

// Why a call failed: the stand-in's NSError.
struct Error {
    std::string description;
    // The call failed because memory ran out on the connection's side, not
    // because of the connection or the peer.
    bool outOfMemory = false;
};

// Handlers run on a connection thread and must not throw.
using ErrorHandler = std::function<void(const Error&)>;
using ReplyHandler = std::function<void(Data)>;

// Base of every object handed out as a remote proxy. Whether a proxy speaks a
// protocol is asked with dynamic_pointer_cast to that protocol's class.
class RemoteObject {
public:
    virtual ~RemoteObject() = default;
};

struct ConnectionState;

// Sends calls over the connection that made it; failures of those calls go to
// the error handler given with the proxy.
class Messenger {
public:
    Messenger(std::shared_ptr<ConnectionState> state, ErrorHandler errorHandler);

    // Queues one call: the selector, one argument and a block for the reply.
    // Returns at once; the reply or the error handler comes later, on the
    // connection's own thread.
    void send(std::string_view selector, Data argument, ReplyHandler reply) const;

private:
    std::shared_ptr<ConnectionState> state_;
    ErrorHandler errorHandler_;
};

// The stand-in's NSXPCInterface: the protocol's name and how to build a proxy
// that forwards the protocol's methods to a messenger.
struct Interface {
    std::string protocolName;
    std::function<std::shared_ptr<RemoteObject>(Messenger)> makeProxy;
};

}  // namespace xpc
