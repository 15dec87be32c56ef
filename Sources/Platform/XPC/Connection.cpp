#include "XPC/Connection.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// Closes a descriptor when it goes out of scope.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

struct ConnectionState {
    std::string socketPath;
    Interface interface;
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    std::mutex mutex;
    std::condition_variable changed;
    bool resumed = false;
    bool invalidated = false;
    std::deque<Call> calls;
    std::thread thread;

    ~ConnectionState() {
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void enqueue(Call call) {
        {
            std::lock_guard guard(mutex);
            if (!invalidated) {
                calls.push_back(std::move(call));
                changed.notify_all();
                return;
            }
        }
        // A call on an invalidated connection fails at once, still on the
        // connection's side of things: never inside the caller's frame.
        std::thread([handler = std::move(call.errorHandler)] {
            if (handler) handler(invalidatedError);
        }).detach();
    }

    // The connection's thread: performs queued calls until invalidated.
    static void run(std::shared_ptr<ConnectionState> self) {
        for (;;) {
            Call call;
            {
                std::unique_lock lock(self->mutex);
                self->changed.wait(lock, [&] { return self->invalidated || !self->calls.empty(); });
                if (self->invalidated) break;
                call = std::move(self->calls.front());
                self->calls.pop_front();
            }
            self->perform(call);
        }
        std::deque<Call> abandoned;
        {
            std::lock_guard guard(self->mutex);
            abandoned.swap(self->calls);
        }
        for (auto& call : abandoned) {
            if (call.errorHandler) call.errorHandler(invalidatedError);
        }
    }

    void perform(Call& call) {
        std::string reply;
        if (auto failure = exchange(call, reply)) {
            if (call.errorHandler) call.errorHandler(*failure);
            return;
        }
        if (call.reply) call.reply(std::move(reply));
    }

    std::optional<Error> exchange(const Call& call, std::string& reply) {
        Socket socket;
        if (auto failure = connectTo(socket)) return failure;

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

    std::optional<Error> connectTo(Socket& socket) {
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

void Connection::resume() {
    std::lock_guard guard(state_->mutex);
    if (state_->resumed || state_->invalidated) return;
    state_->resumed = true;
    state_->thread = std::thread(&ConnectionState::run, state_);
}

std::shared_ptr<RemoteObject> Connection::remoteObjectProxyWithErrorHandler(ErrorHandler handler) {
    Messenger messenger(state_, std::move(handler));
    if (state_->interface.makeProxy) return state_->interface.makeProxy(std::move(messenger));
    return std::make_shared<RemoteObject>();
}

void Connection::invalidate() {
    std::thread thread;
    {
        std::lock_guard guard(state_->mutex);
        if (state_->invalidated) return;
        state_->invalidated = true;
        thread = std::move(state_->thread);
        state_->changed.notify_all();
    }
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(state_->wakeFd, &one, sizeof one);
    if (!thread.joinable()) {
        // Never resumed: calls queued so far can only fail.
        std::lock_guard guard(state_->mutex);
        if (!state_->calls.empty()) std::thread(&ConnectionState::run, state_).detach();
        return;
    }
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();  // invalidated from one of its own handlers
    } else {
        thread.join();
    }
}

}  // namespace xpc
