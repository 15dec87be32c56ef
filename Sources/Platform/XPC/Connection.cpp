#include "XPC/Connection.hpp"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "XPC/ConnectionThreads.hpp"
#include "XPC/Frames.hpp"
#include "XPC/PeerCredentials.hpp"
#include "XPC/ServicePath.hpp"

namespace xpc {

namespace {

struct Call {
    std::string selector;
    Data argument;
    ReplyHandler reply;
    ErrorHandler errorHandler;
};

const Error invalidatedError{"The connection was invalidated."};
// Built before memory can run out, and its text short enough to be copied
// without allocating: reporting that memory ran out must not need any.
const Error outOfMemoryError{"Out of memory.", true};

// Closes a descriptor when it goes out of scope.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

struct ConnectionState : std::enable_shared_from_this<ConnectionState> {
    std::string socketPath;
    Interface interface;

    std::mutex mutex;
    std::condition_variable finished;  // the connection's work on a pool thread ended
    bool resumed = false;
    bool invalidated = false;
    std::deque<Call> calls;
    // While a pool thread has the queued calls: that thread and its wake
    // descriptor (known once it has started), and whether invalidate wrote to
    // it. The connection's work usually has only its last steps left when the
    // caller invalidates; then there is no wait to interrupt and no wake is written.
    bool running = false;
    std::thread::id runner;
    int runnerWakeFd = -1;
    // Whether the thread is in a call's I/O, the one place where it waits on
    // the wake descriptor. Set under the mutex, cleared without it: a wake
    // written just as the I/O ends costs only its reading back.
    std::atomic<bool> exchanging = false;
    bool woken = false;

    void enqueue(Call call) {
        std::unique_lock lock(mutex);
        if (!invalidated) {
            calls.push_back(std::move(call));
            if (resumed && claimThread()) {
                lock.unlock();
                startThread();
            }
            return;
        }
        lock.unlock();
        // A call on an invalidated connection fails at once, still on the
        // connection's side of things: never inside the caller's frame.
        runOnConnectionThread([handler = std::move(call.errorHandler)](int) {
            if (handler) handler(invalidatedError);
        });
    }

    void resume() {
        std::unique_lock lock(mutex);
        if (resumed || invalidated) return;
        resumed = true;
        if (claimThread()) {
            lock.unlock();
            startThread();
        }
    }

    // With the mutex held: whether queued calls need a thread, which the
    // caller then starts with startThread() after letting the mutex go.
    bool claimThread() {
        if (running || calls.empty()) return false;
        running = true;
        return true;
    }

    void startThread() {
        try {
            runOnConnectionThread([self = shared_from_this()](int wakeFd) { self->run(wakeFd); });
        } catch (const std::bad_alloc&) {
            failQueuedCalls(outOfMemoryError);
        } catch (const std::system_error& error) {
            // No descriptor or thread left for the connection: it can't be made.
            failQueuedCalls(Error{std::string("No thread for the connection: ") + error.what()});
        }
    }

    // Fails the queued calls of a connection that got no thread. With no
    // connection thread to run them on, their error handlers run on the
    // caller's, before the call that queued them returns.
    void failQueuedCalls(const Error& error) {
        std::deque<Call> failed;
        {
            std::lock_guard guard(mutex);
            failed.swap(calls);
            running = false;
        }
        finished.notify_all();
        for (Call& call : failed) {
            if (call.errorHandler) call.errorHandler(error);
        }
    }

    // On a pool thread: performs the queued calls, or fails them once the
    // connection is invalidated, then gives the thread back.
    void run(int wakeFd) {
        std::unique_lock lock(mutex);
        runner = std::this_thread::get_id();
        runnerWakeFd = wakeFd;
        while (!calls.empty()) {
            Call call = std::move(calls.front());
            calls.pop_front();
            bool abandoned = invalidated;
            exchanging = !abandoned;
            lock.unlock();
            if (abandoned) {
                if (call.errorHandler) call.errorHandler(invalidatedError);
            } else {
                perform(call, wakeFd);
            }
            call = Call{};  // the handlers go before the work counts as over
            lock.lock();
        }
        // The next connection, which may start as soon as this one reports
        // its end, gets this thread instead of starting another.
        connectionThreadIsFinishing();
        running = false;
        runner = std::thread::id();
        runnerWakeFd = -1;
        bool wasWoken = std::exchange(woken, false);
        lock.unlock();
        finished.notify_all();
        // The thread's next work must not find this wake.
        if (wasWoken) resetWake(wakeFd);
    }

    // Interrupts a wait of the connection's thread and waits until its work
    // is over, unless called from that very work (one of its handlers).
    void invalidate() {
        std::unique_lock lock(mutex);
        invalidated = true;
        // Calls queued on a connection that was never resumed can only fail.
        if (!resumed && claimThread()) {
            lock.unlock();
            startThread();
            lock.lock();
        }
        if (!running || runner == std::this_thread::get_id()) return;
        if (!woken && runnerWakeFd >= 0 && exchanging) {
            woken = true;
            std::uint64_t one = 1;
            [[maybe_unused]] ssize_t written = ::write(runnerWakeFd, &one, sizeof one);
        }
        finished.wait(lock, [this] { return !running; });
    }

    void perform(Call& call, int wakeFd) {
        std::string reply;
        std::optional<Error> failure;
        try {
            failure = exchange(call, reply, wakeFd);
        } catch (const std::bad_alloc&) {
            // Nothing above this thread would catch it: the call reports it.
            failure = outOfMemoryError;
        }
        exchanging = false;
        if (failure) {
            if (call.errorHandler) call.errorHandler(*failure);
            return;
        }
        if (call.reply) call.reply(std::move(reply));
    }

    std::optional<Error> exchange(const Call& call, std::string& reply, int wakeFd) {
        Socket socket;
        if (auto failure = connectTo(socket, wakeFd)) return failure;

        // The peer must run as we do; otherwise nothing is sent to it.
        auto uid = peerUid(socket.fd);
        if (!uid || *uid != ::geteuid()) {
            return Error{"The service at " + socketPath + " runs under another user."};
        }

        std::string frames = encodeFrame(call.selector) + encodeFrame(call.argument);
        switch (writeAll(socket.fd, frames, wakeFd)) {
            case IOStatus::ok: break;
            case IOStatus::woken: return invalidatedError;
            default: return Error{"Writing to the service failed."};
        }
        switch (readFrame(socket.fd, reply, wakeFd)) {
            case IOStatus::ok: return std::nullopt;
            case IOStatus::woken: return invalidatedError;
            case IOStatus::endOfStream: return Error{"The service closed the connection before replying."};
            default: return Error{"Reading the reply failed."};
        }
    }

    std::optional<Error> connectTo(Socket& socket, int wakeFd) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.size() >= sizeof address.sun_path) {
            return Error{"The service path is too long."};
        }
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket.fd < 0) return Error{std::string("socket: ") + std::strerror(errno)};
        for (;;) {
            if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                return std::nullopt;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN) {
                return Error{"Cannot connect to " + socketPath + ": " + std::strerror(errno)};
            }
            // The listener's backlog is full: try again shortly, unless asked to stop.
            pollfd wake{wakeFd, POLLIN, 0};
            if (::poll(&wake, 1, 10) > 0) return invalidatedError;
        }
    }
};

Messenger::Messenger(std::shared_ptr<ConnectionState> state, ErrorHandler errorHandler)
    : state_(std::move(state)), errorHandler_(std::move(errorHandler)) {}

void Messenger::send(std::string_view selector, Data argument, ReplyHandler reply) const {
    state_->enqueue(Call{std::string(selector), std::move(argument), std::move(reply), errorHandler_});
}

Connection::Connection(std::string serviceName, ConnectionOptions)
    : serviceName_(std::move(serviceName)), state_(std::make_shared<ConnectionState>()) {
    state_->socketPath = servicePath(serviceName_);
}

Connection::~Connection() { invalidate(); }

void Connection::setRemoteObjectInterface(Interface interface) { state_->interface = std::move(interface); }

void Connection::setCodeSigningRequirement(std::string requirement) { requirement_ = std::move(requirement); }

const std::string& Connection::codeSigningRequirement() const { return requirement_; }

const std::string& Connection::serviceName() const { return serviceName_; }

void Connection::resume() { state_->resume(); }

std::shared_ptr<RemoteObject> Connection::remoteObjectProxyWithErrorHandler(ErrorHandler handler) {
    Messenger messenger(state_, std::move(handler));
    if (state_->interface.makeProxy) return state_->interface.makeProxy(std::move(messenger));
    return std::make_shared<RemoteObject>();
}

void Connection::invalidate() { state_->invalidate(); }

}  // namespace xpc
