// A connection to a named service, shaped like NSXPCConnection: create it with
// the service name, set the remote interface and the requirement on the peer,
// resume it, obtain the remote proxy with an error handler, call the proxy,
// invalidate it.
//
// Each call connects to the service's socket, checks that the peer runs under
// our effective uid, sends the selector and the argument as two frames and
// reads one reply frame. Replies and error handlers run on the connection's
// own thread, never on the caller's: while the connection has calls to
// perform it holds a thread of the process's connection threads
// (ConnectionThreads.hpp), and gives it back when they are done. Only when no
// thread can be had (no descriptor or memory left, a limit on threads) do the
// error handlers of its calls run on the caller's thread, at once.
//
// A call that fails because memory ran out reports an Error marked
// outOfMemory, wherever it ran out; every other failure is the connection's.
#pragma once

#include <memory>
#include <string>

#include "XPC/RemoteObject.hpp"

namespace xpc {

enum class ConnectionOptions : unsigned { none = 0 };

class Connection {
public:
    Connection(std::string serviceName, ConnectionOptions options);
    ~Connection();  // invalidates
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setRemoteObjectInterface(Interface interface);

    // Kept with the connection. On this platform the requirement that the
    // peer must meet is that it runs under our effective uid.
    void setCodeSigningRequirement(std::string requirement);
    const std::string& codeSigningRequirement() const;

    const std::string& serviceName() const;

    // From now on calls are performed; calls made before wait for it.
    void resume();

    // A proxy built by the remote interface, or a bare RemoteObject (which
    // speaks no protocol) when no interface was set.
    std::shared_ptr<RemoteObject> remoteObjectProxyWithErrorHandler(ErrorHandler handler);

    // Closes the socket and ends the thread's work. A call still in flight, and
    // every call still queued, has its error handler called. Returns when the
    // connection's work is over, except when called from one of its handlers.
    // Safe to call more than once.
    void invalidate();

private:
    std::string serviceName_;
    std::string requirement_;
    std::shared_ptr<ConnectionState> state_;
};

}  // namespace xpc
